export interface PendingUpload {
  id: string;
  name: string;
  size: number;
  progress: number;
  error?: string;
}

export function newRowId(): string {
  return `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

export function storedButNotAddedText(name: string, reason: string): string {
  return `${name} was stored but could not be added to the scene: ${reason}`;
}
