import { useState } from "react";
import { avatarHue, avatarInitials } from "./memberFormat";

// A 32 px circle: the person's picture, or initials on a colour of their own
// (also when the picture cannot be loaded).
export function MemberAvatar({ imageUrl, name, email }: { imageUrl?: string | null; name?: string | null; email?: string | null }) {
  const [failed, setFailed] = useState(false);
  if (imageUrl && !failed) {
    return <img className="member-avatar" src={imageUrl} alt="" width={32} height={32} onError={() => setFailed(true)} />;
  }
  const fallback = name || email || "?";
  return (
    <span className="member-avatar" aria-hidden="true" style={{ background: `hsl(${avatarHue(imageUrl || fallback)}, 38%, 28%)` }}>
      {avatarInitials(fallback, name ? null : email)}
    </span>
  );
}
