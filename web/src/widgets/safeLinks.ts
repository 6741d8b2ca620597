// Addresses from widget data are outside text. A frame or a link given a
// "javascript:" address would run script with the app's own origin, which
// can reach the host commands, so only these schemes are ever used.

function withScheme(value: unknown, schemes: readonly string[]): string | undefined {
  if (typeof value !== "string" || value.trim() === "") return undefined;
  try {
    return schemes.includes(new URL(value.trim()).protocol) ? value.trim() : undefined;
  } catch {
    return undefined;
  }
}

// For frames: a page on the web.
export function webAddress(value: unknown): string | undefined {
  return withScheme(value, ["http:", "https:"]);
}

// For links the user opens.
export function openableAddress(value: unknown): string | undefined {
  return withScheme(value, ["http:", "https:", "mailto:"]);
}
