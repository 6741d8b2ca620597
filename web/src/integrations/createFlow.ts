import type { AssetTypeDef, BrowseItem, Integration } from "../api/integrations";
import type { CreateDef, FieldDef } from "../api/integrationTypes";
import type { NewAsset } from "../api/resources";

// Pure pieces of the create flow: which screen a create opens, where an
// account signs in, a form's starting values and visibility, and the scene
// asset an item becomes.

export type FlowKind = "connect" | "unsupported" | "form";

export function flowKind(create: CreateDef): FlowKind {
  const method = create.method ?? "form";
  if (method === "oauth" || (method === "form" && (create.fields ?? []).some((f) => f.type?.kind === "oauth"))) return "connect";
  if (method === "device_code" || method === "qr_scan") return "unsupported";
  return "form";
}

// "qr_scan" → "qr scan": only the first "_" becomes a blank.
export function methodWords(method: string): string {
  return method.replace("_", " ");
}

export function signInProvider(create: CreateDef, entry: Integration): string {
  const oauthField = (create.fields ?? []).find((f) => f.type?.kind === "oauth");
  const fieldProvider = typeof oauthField?.type.provider === "string" ? oauthField.type.provider : undefined;
  return create.oauthProvider || fieldProvider || entry.oauthProvider || entry.id;
}

export type FormValues = Record<string, unknown>;

export function initialValues(fields: readonly FieldDef[]): FormValues {
  const values: FormValues = {};
  for (const field of fields) {
    if (field.defaultValue !== undefined && field.defaultValue !== null) values[field.id] = field.defaultValue;
    else if (field.type?.kind === "boolean") values[field.id] = false;
  }
  return values;
}

// Hidden fields keep their values (and are sent); they only leave the screen.
export function isVisible(field: FieldDef, values: FormValues): boolean {
  if (!field.visibleWhen) return true;
  const value = values[field.visibleWhen.field];
  return (value === undefined || value === null ? "" : String(value)) === field.visibleWhen.value;
}

export function assetFromItem(entry: Integration, type: AssetTypeDef, item: BrowseItem): NewAsset {
  const asset: NewAsset = { name: item.name, type: `${entry.id}/${type.id}`, externalId: item.id };
  if (item.accountId !== undefined) asset.accountId = item.accountId;
  if (item.metadata !== undefined) asset.metadata = item.metadata;
  return asset;
}

// The scene's assets of the shown type that the added map does not hold yet.
export function fillAdded(
  added: ReadonlyMap<string, string>,
  assets: readonly { id: string; type?: string | null; external_id?: string | null }[],
  assetType: string,
): ReadonlyMap<string, string> {
  const missing = assets.filter((a) => a.type === assetType && a.external_id && !added.has(a.external_id));
  if (missing.length === 0) return added;
  const next = new Map(added);
  for (const asset of missing) if (!next.has(asset.external_id!)) next.set(asset.external_id!, asset.id);
  return next;
}

export function deleteLabel(confirm: string | undefined): "Disconnect" | "Delete" {
  return confirm && /disconnect/i.test(confirm) ? "Disconnect" : "Delete";
}
