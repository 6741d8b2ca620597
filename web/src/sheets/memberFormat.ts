// Pure pieces of the members sheet: how a query is read and how a person is shown.

// Some characters, "@", some characters, ".", some characters, with no white
// space anywhere in between.
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isEmailAddress(query: string): boolean {
  return EMAIL.test(query.trim());
}

export const MIN_USER_QUERY = 2;

export function wantsUserSearch(query: string): boolean {
  return query.trim().length >= MIN_USER_QUERY && !isEmailAddress(query);
}

interface Person {
  name?: string | null;
  github_username?: string | null;
  email?: string | null;
}

export function memberTitle(m: Person): string {
  return m.name || m.github_username || m.email || "Unknown";
}

export function memberSubtitle(m: Person & { joined_at?: string | null; invited_at?: string | null }): string {
  const base = m.github_username ? `@${m.github_username}` : (m.email ?? "");
  return !m.joined_at && m.invited_at ? `${base} · pending` : base;
}

export function avatarHue(key: string): number {
  let h = 7;
  for (const ch of key.toLowerCase()) h = (Math.imul(h, 31) + ch.charCodeAt(0)) >>> 0;
  return h % 360;
}

export function avatarInitials(fallback: string, email?: string | null): string {
  if (email && fallback === email) return [...email][0]?.toUpperCase() ?? "?";
  const words = fallback.trim().split(/\s+/).filter((w) => w !== "");
  if (words.length >= 2) return ([...words[0]][0] + [...words[1]][0]).toUpperCase();
  return [...(words[0] ?? "?")].slice(0, 2).join("").toUpperCase();
}
