import type { AssetRenderer } from "../parts/AssetPreview";

// What the rows of a transcript may do: answer a call waiting for review
// (with a result of the user's own, for questions), decline it, and draw
// the assets the agent produced.
export interface RowCallbacks {
  approve: (callId: string, given?: { result?: unknown }) => unknown;
  reject: (callId: string) => unknown;
  render?: AssetRenderer;
}
