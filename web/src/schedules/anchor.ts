// One piece of context sent with a new job or schedule: a whole widget, or
// one anchor inside it, under a badge name ("A", "B", …).
export interface Anchor {
  asset_id: string;
  anchor?: string;
  target_asset_id?: string;
  name: string;
}
