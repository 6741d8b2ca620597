import type { UserRecord } from "../api/resources";

export function displayName(user: UserRecord): string {
  return user.name ? user.name : user.email;
}

export function initials(user: Pick<UserRecord, "name" | "email">): string {
  const source = (user.name || user.email || "?").trim();
  const words = source.split(/\s+/).filter((w) => w !== "");
  const letters = words.length >= 2 ? [...words[0]][0] + [...words[1]][0] : [...source].slice(0, 2).join("");
  return letters.toUpperCase();
}

// A stable colour per account, so the same person looks the same everywhere.
export function avatarColor(user: Pick<UserRecord, "email" | "id">): string {
  const key = user.email || user.id || "";
  let h = 7;
  // Per character, its first UTF-16 unit: a character outside the basic plane
  // counts once, not once per surrogate.
  for (const ch of key) h = (Math.imul(h, 31) + ch.charCodeAt(0)) >>> 0;
  return `hsl(${h % 360}, 38%, 30%)`;
}

export function Avatar({ user, size }: { user: UserRecord; size: number }) {
  return (
    <span
      className="avatar"
      aria-hidden="true"
      style={{ width: size, height: size, fontSize: Math.round(size * 0.4), background: avatarColor(user) }}
    >
      {initials(user)}
    </span>
  );
}
