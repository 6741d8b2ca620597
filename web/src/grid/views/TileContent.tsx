import type { Anchor } from "../../scene/anchors";
import { TileImage, TileList, TileMarkdown, TileRecord, TileStat, TileTable } from "../../widgets/TilePreviews";
import { readDocument, readImage, readListRows, readRecord, readStat, readTable } from "../../widgets/widgetData";
import type { SceneAsset } from "../asset";
import type { TileSizeName } from "../tileSizes";

export interface TileContentProps {
  asset: SceneAsset;
  size: TileSizeName;
  // This asset's entries of the selection, for rows marked as anchors.
  anchors: Anchor[];
}

function SmallContent({ asset }: TileContentProps) {
  const image = readImage(asset.widget_data);
  const document = readDocument(asset.widget_data);
  const stat = document ? undefined : readStat(asset.widget_data);
  return (
    <>
      {image && <TileImage image={image} compact />}
      {document &&
        (document.readingMinutes !== undefined ? (
          <span className="wt-doc-meta">{document.readingMinutes} min read</span>
        ) : (
          <span className="wt-doc-meta">{document.wordCount ?? 0} words</span>
        ))}
      {stat && <TileStat stat={stat} />}
    </>
  );
}

function MediumContent({ asset, anchors }: TileContentProps) {
  const data = asset.widget_data;
  const image = readImage(data);
  const document = readDocument(data);
  const table = readTable(data);
  const record = readRecord(data);
  const items = readListRows(data);
  const stat = readStat(data);
  const body = document ? (
    <TileMarkdown text={document.content} limit={600} />
  ) : table ? (
    <TileTable table={table} rows={3} columns={2} anchors={anchors} />
  ) : record ? (
    <TileRecord record={record} pairs={3} />
  ) : items.length > 0 ? (
    <TileList items={items} rows={3} anchors={anchors} />
  ) : stat ? (
    <TileStat stat={stat} />
  ) : null;
  return (
    <>
      {image && <TileImage image={image} />}
      {body}
    </>
  );
}

function LargeContent({ asset, anchors }: TileContentProps) {
  const data = asset.widget_data;
  const image = readImage(data);
  const document = readDocument(data);
  const table = readTable(data);
  const record = readRecord(data);
  let body;
  if (document) body = <TileMarkdown text={document.content} limit={2400} form="large" />;
  else if (table) body = <TileTable table={table} rows={8} columns={3} anchors={anchors} large />;
  else if (record) body = <TileRecord record={record} pairs={8} large />;
  else {
    const stat = readStat(data);
    const items = readListRows(data);
    body = (
      <>
        {stat && <TileStat stat={stat} />}
        {items.length > 0 && <TileList items={items} rows={8} anchors={anchors} large />}
      </>
    );
  }
  return (
    <>
      {image && <TileImage image={image} />}
      {body}
    </>
  );
}

// What a tile shows of its widget data below its head, by size.
export function TileContent(props: TileContentProps) {
  switch (props.size) {
    case "small":
      return <SmallContent {...props} />;
    case "medium":
      return <MediumContent {...props} />;
    case "large":
    case "xlarge":
      return <LargeContent {...props} />;
    default:
      return null;
  }
}

const NOTE_TYPES = new Set(["quenro/note", "quenro/notes", "note"]);

// A note's text, shown in place of the usual views; null for anything else.
export function notePreviewOf(asset: SceneAsset): string | null {
  if (!NOTE_TYPES.has(String(asset.type ?? ""))) return null;
  return readDocument(asset.widget_data)?.content ?? null;
}

const NOTE_LIMITS: Partial<Record<TileSizeName, { limit: number; form?: "compact" | "large" }>> = {
  row: { limit: 180, form: "compact" },
  small: { limit: 260, form: "compact" },
  medium: { limit: 700 },
  large: { limit: 2400, form: "large" },
  xlarge: { limit: 2400, form: "large" },
};

export function NotePreview({ text, size }: { text: string; size: TileSizeName }) {
  const { limit, form } = NOTE_LIMITS[size] ?? { limit: 180 };
  return (
    <div className="wt-note">
      <TileMarkdown text={text.trim() === "" ? "_Empty note_" : text} limit={limit} form={form} />
    </div>
  );
}
