const MODES: Record<string, string> = {
  classic: "classic",
  auto: "auto",
  program: "program",
  off: "classic",
  strict: "program",
};

// The page address's `program_mode`, as the chat sends it; unknown values
// (compared exactly) send none.
export function programModeOf(search: string): string | undefined {
  const value = new URLSearchParams(search).get("program_mode");
  return value !== null && Object.hasOwn(MODES, value) ? MODES[value] : undefined;
}
