// The update offer after a confirmed sign-in, in the real window: the
// question, declining it, accepting a package signed with the trusted key
// (it runs as the installer and the program ends), and refusing one whose
// signature does not verify. The updater asks the compiled-in service
// address, so the stand-in runs on exactly that port.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, afterEach, before, beforeEach, describe, it } from "node:test";

import webdriver from "selenium-webdriver";

import { launchApp } from "../lib/harness.js";
import { appProcessIds } from "../lib/app_process.js";
import { builtInSettings, portIsFree, startBuiltInService } from "../lib/built_in_service.js";
import { waitUntil } from "../lib/processes.js";
import { clickButton, waitForText } from "../lib/ui.js";

const { until } = webdriver;

const settings = builtInSettings();
const builtInPort = Number(new URL(settings.serviceUrl).port);
const portBusy = !(await portIsFree(builtInPort));

const NOTES = "Faster sign-in.\nFewer surprises.";
const QUESTION = `A new version (1.7.0) is available.\n\n${NOTES}\n\nDownload and install now?`;

describe("the update offer", { skip: portBusy && `${settings.serviceUrl} (the built-in service address) is in use by another program` }, () => {
  let service;
  let app;
  let folder; // the program's TMPDIR, where a started installer gets its folder
  let marker;

  before(async () => {
    assert.ok(
      settings.trustsTestKey,
      "the build does not trust build/update-key/minisign.pub: build it with `make build-linux`",
    );
    service = await startBuiltInService(settings);
  });
  after(async () => {
    await service?.stop();
  });
  beforeEach(() => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), "quenro-e2e-update-"));
    marker = path.join(folder, "installer-ran");
  });
  afterEach(async () => {
    await app?.close();
    app = undefined;
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
  });

  async function offerUpdate(extra = {}) {
    // The "installer" only leaves a note of where it ran from.
    const installer = `#!/bin/sh\nprintf '%s\\n' "$0" > '${marker}'\n`;
    const answer = await fetch(`${service.url}/__test/update`, {
      method: "PUT",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ version: "1.7.0", notes: NOTES, package: Buffer.from(installer).toString("base64"), ...extra }),
    });
    assert.equal(answer.status, 200, await answer.text());
  }

  async function start() {
    app = await launchApp({ env: { TMPDIR: folder } });
    const pids = appProcessIds(app.home);
    assert.equal(pids.length, 1, `program processes: ${pids}`);
    app.pid = pids[0];
  }

  const alive = () => appProcessIds(app.home).includes(app.pid);
  const installerFolders = () => fs.readdirSync(folder).filter((name) => name.startsWith("quenro-update-"));

  // The question comes as the web view's own confirmation box; nothing else
  // may talk to the page while it is open.
  async function answerQuestion(accept) {
    const box = await app.driver.wait(until.alertIsPresent(), 20000, "no update question");
    assert.equal(await box.getText(), QUESTION);
    await (accept ? box.accept() : box.dismiss());
  }

  it("offers the update at each sign-in; declined, nothing runs; accepted, the package runs and the program ends", async () => {
    await offerUpdate();
    await start();
    await clickButton(app.driver, "Dev sign-in (localhost)");
    await answerQuestion(false);
    await waitForText(app.driver, "Spring launch");

    // The next confirmed sign-in (a start with the stored token) asks again.
    // A download that the declined question had started, from this machine's
    // own service, would have started the installer and ended the program
    // while the page loaded anew, confirmed the token and checked again: with
    // the second question up, nothing of the first may have run.
    await app.driver.navigate().refresh();
    const again = await app.driver.wait(until.alertIsPresent(), 20000, "no second update question");
    assert.equal(fs.existsSync(marker), false, "the installer ran although the update was declined");
    assert.deepEqual(installerFolders(), []);
    assert.ok(alive(), "the program ended although the update was declined");
    assert.equal(await again.getText(), QUESTION);
    await again.accept();
    await waitUntil(() => fs.existsSync(marker), 20000, "the installer's note");
    const [installerFolder] = installerFolders();
    assert.equal(fs.readFileSync(marker, "utf8"), `${path.join(folder, installerFolder, "quenro-installer")}\n`);
    await waitUntil(() => !alive(), 10000, "the program's end after starting the installer");
  });

  it("refuses a package whose signature does not verify, runs nothing and keeps running", async () => {
    await offerUpdate({ bad_signature: true });
    await start();
    // The update check reports only to the console.
    await app.run(`window.__updaterErrors = [];
      const write = console.error.bind(console);
      console.error = (...parts) => { window.__updaterErrors.push(parts.map(String).join(" ")); write(...parts); };`);
    await clickButton(app.driver, "Dev sign-in (localhost)");
    await answerQuestion(true);

    let errors = [];
    await waitUntil(async () => (errors = await app.run("return window.__updaterErrors")).length > 0, 20000, "the updater's error");
    assert.deepEqual(errors, ["[updater] update signature verification failed: the signature does not match the file"]);
    assert.equal(fs.existsSync(marker), false, "the badly signed package ran");
    assert.deepEqual(installerFolders(), []);
    assert.ok(alive(), "the program ended after refusing the package");
    await waitForText(app.driver, "Spring launch");

    // A download's progress reaches the stream the page passed, each event
    // before the call's own answer.
    const download = await app.driver.executeAsyncScript(`const done = arguments[0];
      const shell = window.__QUENRO_SHELL__;
      const events = [];
      const onEvent = shell.createProgressStream((message) => events.push(message.event));
      shell.invoke("plugin:updater|check", {})
        .then((update) => shell.invoke("plugin:updater|download", { rid: update.rid, onEvent }))
        .then(() => done({ ok: true, events }), (error) => done({ ok: false, error: String(error), events }));`);
    assert.equal(download.error, "update signature verification failed: the signature does not match the file");
    assert.equal(download.events[0], "Started");
    assert.ok(download.events.includes("Progress"), JSON.stringify(download.events));
    assert.equal(download.events.at(-1), "Finished");
  });
});
