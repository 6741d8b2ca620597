// A list item's badge: its text in its colour, on that colour faintly.
export function ItemBadge({ badge }: { badge: { text: string; color?: string } }) {
  const hex = badge.color ? `#${badge.color.replace(/^#/, "")}` : undefined;
  const style = hex ? { color: hex, background: `color-mix(in srgb, ${hex} 14%, transparent)` } : undefined;
  return (
    <span className="item-badge" style={style}>
      {badge.text}
    </span>
  );
}
