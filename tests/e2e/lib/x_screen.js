// Real clicks and real pixels on the test's X display (see x_screen.c):
// a click through XTest is the user's own, which the page needs for a new
// window or a screen share, and the screen grab shows the window as drawn
// even when no page process answers the driver.
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { waitUntil } from "./processes.js";

const source = path.join(path.dirname(fileURLToPath(import.meta.url)), "x_screen.c");

// Built once per version of the source and kept in the temporary folder.
function tool() {
  const text = fs.readFileSync(source);
  const binary = path.join(os.tmpdir(), `quenro-e2e-x_screen-${crypto.createHash("sha256").update(text).digest("hex").slice(0, 12)}`);
  if (!fs.existsSync(binary)) {
    const partial = `${binary}.${process.pid}`;
    execFileSync("cc", ["-O1", "-o", partial, source, "-lXtst", "-lXfixes", "-lX11"]);
    fs.renameSync(partial, binary);
  }
  return binary;
}

function run(app, ...args) {
  return execFileSync(tool(), args.map(String), { env: { ...process.env, DISPLAY: app.display }, timeout: 20000, encoding: "utf8" });
}

// The page's top-left corner on the screen, found by moving the pointer over
// the page and reading where the page saw it.
async function pageOrigin(app) {
  if (app.pageOrigin) return app.pageOrigin;
  const rect = await app.driver.manage().window().getRect();
  await app.run(`window.__pointerSeen = null;
    addEventListener("mousemove", (event) => { window.__pointerSeen = [event.clientX, event.clientY]; }, { once: true });`);
  // Near the top left corner, where the app's own frame is: the middle may
  // hold a framed page, whose document would see the pointer instead.
  const at = [rect.x + 12, rect.y + 12];
  let seen = null;
  await waitUntil(async () => {
    run(app, "move", at[0] + (seen === null ? 1 : 0), at[1]);
    run(app, "move", at[0], at[1]);
    seen = await app.run("return window.__pointerSeen");
    return seen !== null;
  }, 15000, "the page seeing the pointer");
  const final = await app.run("return window.__pointerSeen");
  app.pageOrigin = [at[0] - final[0], at[1] - final[1]];
  return app.pageOrigin;
}

// Clicks the point x,y of the top document's viewport.
export async function clickPagePoint(app, x, y) {
  const [left, top] = await pageOrigin(app);
  run(app, "click", Math.round(left + x), Math.round(top + y));
}

// An element's box in the current document ([left, top, width, height]),
// scrolled to the middle of its view when asked, once it holds still (the
// same box in two frames in a row): a sheet that still slides in would take
// a click meant for it somewhere else.
export async function steadyBox(app, element, { center = false } = {}) {
  return app.driver.executeAsyncScript(
    `const [element, center, done] = arguments;
     if (center) element.scrollIntoView({ block: "center" });
     let last = "";
     const look = () => {
       const r = element.getBoundingClientRect();
       const box = [r.left, r.top, r.width, r.height];
       if (box.join() === last) done(box);
       else { last = box.join(); requestAnimationFrame(look); }
     };
     requestAnimationFrame(look);`,
    element,
    center,
  );
}

// Clicks the middle of an element of the top document, scrolled to the
// middle of its view first.
export async function clickElement(app, element) {
  const [left, top, width, height] = await steadyBox(app, element, { center: true });
  await clickPagePoint(app, left + width / 2, top + height / 2);
}

// The pointer's shape with the pointer at x,y of the screen, as a serial
// that changes with the shape: only a live page sets it for what lies under
// the pointer, a dead page's last frame on screen does not.
export function cursorAt(app, x, y) {
  run(app, "move", x, y);
  return run(app, "cursor").trim();
}

// Clicks the point x,y of the screen.
export function clickScreen(app, x, y) {
  run(app, "click", x, y);
}

// The whole screen: {width, height, pixel(x, y) -> [r, g, b], png()}.
export function grabScreen(app) {
  const file = path.join(os.tmpdir(), `quenro-e2e-grab-${process.pid}-${Date.now()}.ppm`);
  try {
    run(app, "grab", file);
    const data = fs.readFileSync(file);
    const header = data.subarray(0, 40).toString("latin1").match(/^P6\s+(\d+)\s+(\d+)\s+255\s/);
    const [width, height] = [Number(header[1]), Number(header[2])];
    const pixels = data.subarray(header[0].length);
    return {
      width,
      height,
      pixel: (x, y) => [...pixels.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)],
      png: () => encodePng(width, height, pixels),
    };
  } finally {
    fs.rmSync(file, { force: true });
  }
}

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function encodePng(width, height, rgb) {
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, "latin1");
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const info = Buffer.alloc(13);
  info.writeUInt32BE(width, 0);
  info.writeUInt32BE(height, 4);
  info.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", info), chunk("IDAT", zlib.deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}
