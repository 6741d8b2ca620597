export const SCENE_UPLOAD_LIMIT = 1024 * 1024 * 1024;
// A digest needs the whole file in memory, so only files up to this size get one.
export const HASH_LIMIT = 64 * 1024 * 1024;

const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;

export function formatUploadSize(bytes: number): string {
  if (bytes >= GB) return `${(bytes / GB).toFixed(1)} GB`;
  if (bytes >= MB) return `${Math.round(bytes / MB)} MB`;
  return `${Math.round(bytes / KB)} KB`;
}

// Answers the refusal text for a file the scene upload will not take, or null.
export function oversizeText(file: { name: string; size: number }): string | null {
  if (file.size <= SCENE_UPLOAD_LIMIT) return null;
  return `${file.name} is ${formatUploadSize(file.size)} — over the ${formatUploadSize(SCENE_UPLOAD_LIMIT)} limit`;
}

export function contentTypeOf(file: Blob): string {
  return file.type || "application/octet-stream";
}
