export type FileKind = "image" | "video" | "audio" | "document";

const KINDS: Record<string, FileKind> = {};
for (const ext of ["png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "bmp", "tif", "tiff", "svg", "avif"]) KINDS[ext] = "image";
for (const ext of ["mp4", "mov", "webm", "m4v", "avi", "mkv", "ogv"]) KINDS[ext] = "video";
for (const ext of ["mp3", "m4a", "wav", "ogg", "aac", "flac", "opus"]) KINDS[ext] = "audio";

const pathOf = (url: string) => url.split("?")[0]!;

export function fileKind(url: string): FileKind {
  const ext = /\.([^./]+)$/.exec(pathOf(url).toLowerCase())?.[1];
  return (ext !== undefined && Object.hasOwn(KINDS, ext) && KINDS[ext]) || "document";
}

function queryName(url: string): string | null {
  const query = url.indexOf("?");
  if (query < 0) return null;
  const name = new URLSearchParams(url.slice(query + 1).split("#")[0]).get("name");
  return name !== null && name !== "" ? name : null;
}

function decoded(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

// The name a document goes by: its `name` query, else its last path segment.
export function fileName(url: string): string {
  const named = queryName(url);
  if (named !== null) return named;
  const segment = pathOf(url).split("/").pop() ?? "";
  return segment === "" ? "file" : decoded(segment);
}

// Files come from the agent: only web addresses are put into a link or a
// player, so a javascript: or data: address never becomes one.
export function webAddress(url: unknown): string | null {
  if (typeof url !== "string") return null;
  try {
    const parsed = new URL(url);
    return parsed.protocol === "http:" || parsed.protocol === "https:" ? url : null;
  } catch {
    return null;
  }
}
