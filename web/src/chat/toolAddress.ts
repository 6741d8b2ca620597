// The computer a suspended call is meant for, read the same way from a
// stream's event and from a snapshot's record: `targetAssetId`, else
// `target_asset_id`; null or absent names none.
//
// An address that is there but not a text cannot be this computer's id, yet
// it does name some computer: it reads as "", which is no computer's id, so
// the call waits for a click instead of running here. So does a call that
// names two different computers, one in each spelling: whichever spelling
// the service means, the call is not this computer's alone.
export function targetAddress(record: Record<string, unknown>): string | undefined {
  const camel = named(record.targetAssetId);
  const snake = named(record.target_asset_id);
  if (camel !== undefined && snake !== undefined && camel !== snake) return "";
  const address = camel ?? snake;
  if (address === undefined) return undefined;
  return typeof address === "string" ? address : "";
}

const named = (address: unknown) => (address === null ? undefined : address);
