import { avatarHue, avatarInitials } from "./memberFormat";

// A 32 px circle: the person's picture, or initials on a colour of their own.
export function MemberAvatar({ imageUrl, name, email }: { imageUrl?: string | null; name?: string | null; email?: string | null }) {
  if (imageUrl) return <img className="member-avatar" src={imageUrl} alt="" width={32} height={32} />;
  const fallback = name || email || "?";
  const hue = avatarHue(name || email || "?");
  return (
    <span className="member-avatar" aria-hidden="true" style={{ background: `hsl(${hue}, 38%, 28%)` }}>
      {avatarInitials(fallback, name ? null : email)}
    </span>
  );
}
