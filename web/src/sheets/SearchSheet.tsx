import { SHEET_DETENTS, Sheet } from "./Sheet";
import { SearchPanel } from "./SearchPanel";

export function SearchSheet({ open, onClose }: { open: boolean; onClose: () => void }) {
  if (!open) return null;
  return (
    <Sheet title="Search" className="search-sheet" {...SHEET_DETENTS.search} onClose={onClose} header={null}>
      <SearchPanel onClose={onClose} />
    </Sheet>
  );
}
