import type { Router } from "../http/router.ts";
import { badRequest, notFound } from "../http/errors.ts";
import { sendBytes, sendJson } from "../http/io.ts";
import { isNewer, parseVersion } from "../update/version.ts";
import { packageFileName, signOffer } from "../update/offer.ts";

const TARGET = /^[a-z0-9_-]{1,32}$/;

// The desktop updater asks with its platform and running version. No update
// is 204 with no body; an update is a JSON record:
//   version, notes, pub_date, url (where the package is), signature (Base64
//   of the package's minisign signature file).
export function updateRoutes(router: Router): void {
  router.add("GET", "/api/desktop/update/:target/:version", (ctx) => {
    const { target, version } = ctx.params as { target: string; version: string };
    if (!TARGET.test(target)) throw badRequest(`invalid target: ${target}`);
    if (!parseVersion(version)) throw badRequest(`invalid version: ${version}`);
    const { updateOffer: offer, updateKey: key } = ctx.runtime;
    if (!offer || !key || !isNewer(offer.version, version)) {
      ctx.res.writeHead(204);
      ctx.res.end();
      return;
    }
    const fileName = packageFileName(target, offer.version);
    sendJson(ctx.res, 200, {
      version: offer.version,
      notes: offer.notes ?? undefined,
      pub_date: offer.pubDate,
      url: `${ctx.runtime.baseUrl}/api/desktop/packages/${target}/${encodeURIComponent(offer.version)}`,
      signature: Buffer.from(signOffer(key, offer, fileName), "utf8").toString("base64"),
    });
  });

  router.add("GET", "/api/desktop/packages/:target/:version", (ctx) => {
    const { target, version } = ctx.params as { target: string; version: string };
    const offer = ctx.runtime.updateOffer;
    if (!TARGET.test(target) || !offer || offer.version !== version) throw notFound(`no package ${version} for ${target}`);
    sendBytes(ctx.res, offer.packageBytes, packageFileName(target, offer.version));
  });
}
