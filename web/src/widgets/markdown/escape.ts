// Text and addresses as they may enter markup that the page inserts as HTML.

const TEXT_ENTITIES: Record<string, string> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#039;",
  // The inline renderer marks its own tags with these two private-use
  // characters, so the text's own copies become references.
  "\uE000": "&#57344;",
  "\uE001": "&#57345;",
};

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"'\uE000\uE001]/g, (c) => TEXT_ENTITIES[c]!);
}

export function escapeAttribute(text: string): string {
  return escapeHtml(text).replace(/`/g, "&#096;");
}

// "&amp;" goes last, so "&amp;lt;" comes back as "&lt;", not "<".
export function unescapeHtml(text: string): string {
  return text
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&#039;/g, "'")
    .replace(/&amp;/g, "&");
}

const SAFE_START = /^(?:https?:|data:image\/|blob:|\/|\.\/|\.\.\/)/i;
const IMAGE_END = /\.(?:png|jpe?g|gif|webp|svg|avif|bmp)(?:[?#].*)?$/i;

// The trimmed address when its scheme cannot run script in the page, else null.
export function safeAddress(address: string): string | null {
  const trimmed = address.trim();
  return trimmed !== "" && SAFE_START.test(trimmed) ? trimmed : null;
}

export function isImageAddress(address: string): boolean {
  const safe = safeAddress(address);
  return safe !== null && IMAGE_END.test(safe);
}
