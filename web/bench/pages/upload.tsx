// The scene upload's digest, and a drop of many files into the real drop
// host, on files the benchmark hands the page from disk.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { DropZone } from "../../src/uploads/DropZone";
import { PendingUploads } from "../../src/uploads/PendingUploads";
import { sha256Hex } from "../../src/uploads/sha256";
import { useSceneDrop } from "../../src/uploads/useSceneDrop";

const chosen = () => Array.from((document.getElementById("files") as HTMLInputElement).files ?? []);

interface DropSetup {
  server: string;
  token: string;
  sceneId: string;
}

let setup: ((value: DropSetup) => void) | null = null;
const added: string[] = [];

function DropHost() {
  const [access, setAccess] = useState<DropSetup | null>(null);
  setup = setAccess;
  const drop = useSceneDrop({
    server: access?.server ?? "",
    token: access?.token ?? null,
    sceneId: access?.sceneId,
    onAdded: (result) => added.push(result.assetId ?? ""),
  });
  return (
    <div className="quenro-drop-host" {...drop.handlers} data-pending={drop.pending.length} data-failed={drop.pending.filter((r) => r.error).length}>
      {drop.dragging && <DropZone />}
      <PendingUploads rows={drop.pending} onDismiss={drop.dismiss} />
    </div>
  );
}

createRoot(document.getElementById("root")!).render(<DropHost />);

declare global {
  interface Window {
    uploadBench: {
      hashChosen(): Promise<{ ms: number; hex: string }>;
      connect(value: DropSetup): void;
      dropChosen(): void;
      added(): number;
    };
  }
}

window.uploadBench = {
  async hashChosen() {
    const started = performance.now();
    const hex = await sha256Hex(chosen()[0]!);
    return { ms: performance.now() - started, hex };
  },
  connect(value) {
    setup?.(value);
  },
  dropChosen() {
    const host = document.querySelector(".quenro-drop-host")!;
    const data = new DataTransfer();
    for (const file of chosen()) data.items.add(file);
    for (const type of ["dragenter", "dragover", "drop"]) host.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
  },
  added: () => added.length,
};
