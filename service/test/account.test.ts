import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { useService } from "./helpers.ts";

const h = useService();

describe("the credits page", () => {
  it("names the user of the token and the scene, and never shows the token", async () => {
    const token = await h.signIn();
    const page = await h.call(`/account?token=${encodeURIComponent(token)}&scene_id=scn_launch`, { token: null });
    assert.equal(page.status, 200);
    assert.match(page.headers.get("content-type") ?? "", /^text\/html/);
    assert.match(page.text, /Signed in as ada@example\.com/);
    assert.match(page.text, /For the scene <strong>[^<]+<\/strong>/);
    assert.ok(!page.text.includes(token));
  });

  for (const [query, shown] of [
    ["", "Sign in to add credits"],
    ["?token=nope&scene_id=%3Cscript%3E", "Sign in to add credits"],
  ] as const) {
    it(`without a known token (${query || "no query"}) asks to sign in and shows no scene`, async () => {
      const page = await h.call(`/account${query}`, { token: null });
      assert.equal(page.status, 200);
      assert.ok(page.text.includes(shown));
      assert.ok(!page.text.includes("<script>"));
      assert.ok(!page.text.includes("For the scene"));
    });
  }
});
