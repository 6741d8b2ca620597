import { useCallback, useEffect, useRef, useState } from "react";

export interface StagedAttachment {
  id: number;
  name: string;
  size: number;
  uploading: boolean;
  progress?: number;
  url?: string;
  error?: string;
}

export interface UploadedFile {
  url: string;
  name: string;
  size: number;
}

export type UploadFile = (file: File, onProgress: (fraction: number) => void) => Promise<UploadedFile>;

export interface StagedAttachments {
  staged: StagedAttachment[];
  uploading: boolean;
  stage: (files: File[]) => Promise<void>;
  remove: (id: number) => void;
  clear: () => void;
}

// One chip per file. Every report goes to the chip its own upload started,
// so two files of the same name and size never take each other's progress,
// and a removed chip stays removed.
export function useStagedAttachments(onUploadFile: UploadFile | undefined): StagedAttachments {
  const [staged, setStaged] = useState<StagedAttachment[]>([]);
  const nextId = useRef(1);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const patch = useCallback((id: number, change: Partial<StagedAttachment>) => {
    if (!mounted.current) return;
    setStaged((chips) => chips.map((chip) => (chip.id === id && chip.uploading ? { ...chip, ...change } : chip)));
  }, []);

  const stage = useCallback(
    async (files: File[]) => {
      if (files.length === 0) return;
      const chips = files.map((file) => ({ id: nextId.current++, name: file.name, size: file.size, uploading: true }));
      setStaged((old) => [...old, ...chips]);
      await Promise.all(
        files.map(async (file, index) => {
          const id = chips[index]!.id;
          try {
            if (!onUploadFile) throw new Error("Uploads are not available here");
            const result = await onUploadFile(file, (progress) => patch(id, { progress }));
            patch(id, { url: result.url, uploading: false, progress: undefined });
          } catch (error) {
            patch(id, { error: (error as Error)?.message || "Upload failed", uploading: false, progress: undefined });
          }
        }),
      );
    },
    [onUploadFile, patch],
  );

  const remove = useCallback((id: number) => setStaged((chips) => chips.filter((chip) => chip.id !== id)), []);
  const clear = useCallback(() => setStaged([]), []);

  return { staged, uploading: staged.some((chip) => chip.uploading), stage, remove, clear };
}
