// Addresses from widget data are outside text. A frame given a
// "javascript:" address would run script with the app's own origin, which
// can reach the host commands, so a frame only ever loads a web page.
export function webAddress(value: unknown): string | undefined {
  if (typeof value !== "string" || value.trim() === "") return undefined;
  try {
    const { protocol } = new URL(value.trim());
    return protocol === "http:" || protocol === "https:" ? value.trim() : undefined;
  } catch {
    return undefined;
  }
}
