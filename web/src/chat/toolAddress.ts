// The computer a suspended call is meant for, read the same way from a
// stream's event and from a snapshot's record: `targetAssetId`, else
// `target_asset_id`; null or absent names none.
//
// An address that is there but not a text cannot be this computer's id, yet
// it does name some computer: it reads as "", which is no computer's id, so
// the call waits for a click instead of running here.
export function targetAddress(record: Record<string, unknown>): string | undefined {
  const address = record.targetAssetId ?? record.target_asset_id;
  if (address === undefined || address === null) return undefined;
  return typeof address === "string" ? address : "";
}
