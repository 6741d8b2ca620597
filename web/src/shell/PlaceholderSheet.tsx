// The sheet form moved to the sheets feature; this name stays for the panes
// that still import it from here.
export { SHEET_DETENTS, Sheet } from "../sheets/Sheet";
