import type { Anchor } from "../../scene/anchors";
import { textOf, type SceneAsset } from "../asset";
import type { TileSizeName } from "../tileSizes";

export interface TileContentProps {
  asset: SceneAsset;
  size: TileSizeName;
  // This asset's entries of the selection, for rows marked as anchors.
  anchors: Anchor[];
}

// What a tile shows of its widget data below the head: document, table,
// record, list, stat and image previews. Until those readers are in, the
// plain description stands in for them.
export function TileContent({ asset, size }: TileContentProps) {
  const description = textOf(asset.description);
  if (description === "" || size === "icon" || size === "row") return null;
  return <p className="wt-description">{description}</p>;
}

// A note's text in place of the usual views; none until notes are read.
export function notePreviewOf(_asset: SceneAsset): string | null {
  return null;
}
