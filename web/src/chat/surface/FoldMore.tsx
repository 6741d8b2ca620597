// The button at the foot of a folded block: "▸ 3 more rows" opens it,
// "▾ Show fewer rows" folds it again. Tool runs and file rows share it, each
// naming what it hides.
interface Props {
  hidden: number;
  open: boolean;
  // What one hidden item is called: "row", "file".
  noun: string;
  onToggle: () => void;
}

const count = new Intl.NumberFormat("en-US");

export function FoldMore({ hidden, open, noun, onToggle }: Props) {
  const plural = hidden === 1 ? "" : "s";
  return (
    <button type="button" className="quenro-chat-fold-more" aria-expanded={open} onClick={onToggle}>
      {open ? `▾ Show fewer ${noun}s` : `▸ ${count.format(hidden)} more ${noun}${plural}`}
    </button>
  );
}
