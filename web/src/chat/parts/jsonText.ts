// A value as people read it: a text as it is, anything else as indented JSON,
// and what JSON cannot write as its text form.
export function jsonText(value: unknown): string {
  if (typeof value === "string") return value;
  try {
    const text = JSON.stringify(value, null, 2);
    if (text !== undefined) return text;
  } catch {
    // Cycles and big integers fall through to the text form.
  }
  return String(value);
}
