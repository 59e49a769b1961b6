// The browser draws what the desktop draws: a screenshot of the page (WebGL through SDL's
// GLES renderer) against the desktop's headless picture (the software renderer) of the same
// screen at rest. Pixels differ a little (filtering, blending, text rasterising); a missing
// or misplaced layer changes a large share of them.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import zlib from "node:zlib";

import { frames, launchBrowser, openToy, settled, startServer } from "./page.mjs";

const tinyband = process.env.TB_TINYBAND;
const shots = process.env.TB_WEB_SHOTS ?? fs.mkdtempSync(path.join(os.tmpdir(), "tinyband-web-"));
let server, browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

/// An 8-bit, non-interlaced PNG (grey, RGB or RGBA) as RGBA rows, top row first.
export function readPng(file) {
  const data = fs.readFileSync(file);
  let width = 0, height = 0, type = 0;
  const idat = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at), kind = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); type = body[9];
      if (body[8] !== 8 || body[12] !== 0) throw new Error(`${file}: only 8-bit, non-interlaced pictures`);
    } else if (kind === "IDAT") idat.push(body);
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[type];
  if (!channels) throw new Error(`${file}: colour type ${type} is not read here`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const add = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[i] = (row[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      const s = x * channels, d = (y * width + x) * 4;
      const grey = channels < 3;
      rgba[d] = row[s]; rgba[d + 1] = row[grey ? s : s + 1]; rgba[d + 2] = row[grey ? s : s + 2];
      rgba[d + 3] = channels === 4 ? row[s + 3] : channels === 2 ? row[s + 1] : 255;
    }
    previous = row;
  }
  return { width, height, rgba };
}

/// Mean absolute difference of the colour channels (0..255), and the share of pixels whose
/// largest channel difference is over 64.
export function difference(a, b) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let sum = 0, far = 0;
  for (let p = 0; p < a.width * a.height; ++p) {
    let most = 0;
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.rgba[p * 4 + c] - b.rgba[p * 4 + c]);
      sum += d;
      most = Math.max(most, d);
    }
    if (most > 64) ++far;
  }
  const pixels = a.width * a.height;
  return { mean: sum / (pixels * 3), far: far / pixels };
}

test("the guitar in the browser looks as it does on the desktop", async (t) => {
  assert.ok(tinyband, "TB_TINYBAND names the desktop program");
  const [width, height] = [1280, 720];
  const shotFrame = 360;
  const args = ["--scene", "game", "--minigame", "guitar", "--seed", "1"];
  const page = await openToy(browser, server.url, { args, width, height });
  // At rest, as the desktop's picture at its frame 360: the pop-in is over once the strings
  // and the last song button have their places.
  await frames(page, shotFrame, 0);
  await settled(page, ["string_0", "string_5", "button_song_2"]);
  const web = path.join(shots, "guitar-chromium.png");
  await page.screenshot({ path: web });
  await page.close();

  const desktop = path.join(shots, "guitar-desktop.png");
  const settings = path.join(shots, "settings.json");
  execFileSync(tinyband, ["--headless", ...args, "--screen", `${width}x${height}`, "--frames", String(shotFrame),
                          "--settings", settings, "--screenshot", `${shotFrame}:${desktop}`], { stdio: "pipe" });
  const d = difference(readPng(web), readPng(desktop));
  t.diagnostic(`mean difference ${d.mean.toFixed(2)} of 255, ${(100 * d.far).toFixed(2)} % of pixels far apart (${web})`);
  assert.ok(d.mean < 3 && d.far < 0.02, `the pictures differ: ${JSON.stringify(d)}`);
});
