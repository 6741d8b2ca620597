export const effectColors: Readonly<Record<string, string>> = {
  read: "#6b9bff",
  write: "#f0a500",
  approval: "#e0584d",
  destroy: "#ff453a",
  program: "#00ddff",
};

export function effectColor(effect: string | undefined): string | undefined {
  return effect !== undefined && Object.hasOwn(effectColors, effect) ? effectColors[effect] : undefined;
}

const STATUS_WORDS: Record<string, string> = {
  running: "running",
  completed: "done",
  failed: "failed",
  rejected: "rejected",
  suspended: "review",
};

export function statusLabel(status: string): string {
  return Object.hasOwn(STATUS_WORDS, status) ? STATUS_WORDS[status]! : status;
}
