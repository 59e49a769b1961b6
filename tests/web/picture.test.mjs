// The browser draws what the desktop draws: a screenshot of the page (WebGL through SDL's
// GLES renderer) against the desktop's headless picture (the software renderer) of the same
// screen at rest. Pixels differ a little (filtering, blending, text rasterising); a missing
// or misplaced layer changes a large share of them.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import { frames, openToy, servedToy, settled } from "./page.mjs";
import { difference, pngSize, readPng, writeClearPng } from "./pictures.mjs";

const tinyband = process.env.TB_TINYBAND;
// The desktop build's generated resources (the pictures the desktop draws from).
const desktopAssets = process.env.TB_DESKTOP_ASSETS;
// Where the pictures stay to look at (the build's e2e-output when run by CTest).
const shots = process.env.TB_WEB_SHOTS ?? fs.mkdtempSync(path.join(os.tmpdir(), "tinyband-web-"));
fs.mkdirSync(shots, { recursive: true });
// Each run starts as the first one: no settings kept from an earlier run.
fs.rmSync(path.join(shots, "settings.json"), { force: true });
const served = servedToy();

test("the guitar in the browser looks as it does on the desktop", async (t) => {
  assert.ok(tinyband, "TB_TINYBAND names the desktop program");
  const [width, height] = [1280, 720];
  const shotFrame = 360;
  const args = ["--scene", "game", "--minigame", "guitar", "--seed", "1"];
  const page = await openToy(served.browser, served.server.url, { args, width, height });
  // At rest, as the desktop's picture at its frame 360: the pop-in is over once the strings
  // and the last song button have their places.
  await frames(page, shotFrame, 0);
  await settled(page, ["string_0", "string_5", "button_song_2"]);
  const web = path.join(shots, "guitar-chromium.png");
  await page.screenshot({ path: web });
  await page.close();

  // The desktop's picture of the same frame; `more` are further arguments of the program.
  const desktopPicture = (name, more = []) => {
    const file = path.join(shots, name);
    execFileSync(tinyband, ["--headless", ...args, "--screen", `${width}x${height}`, "--frames", String(shotFrame),
                            "--settings", path.join(shots, "settings.json"), "--screenshot", `${shotFrame}:${file}`,
                            ...more], { stdio: "pipe" });
    return readPng(file);
  };
  const alike = (d) => d.mean < 3 && d.far < 0.02;
  const shown = (d) => `mean difference ${d.mean.toFixed(2)} of 255, ${(100 * d.far).toFixed(2)} % of pixels far apart`;
  const browserPicture = readPng(web);
  const d = difference(browserPicture, desktopPicture("guitar-desktop.png"));
  t.diagnostic(`${shown(d)} (${web})`);
  assert.ok(alike(d), `the pictures differ: ${shown(d)}`);

  // The bound fails a picture with a layer missing: the desktop's, drawn without the six
  // strings (their pictures replaced by clear ones of the same sizes, looked up first).
  const bare = path.join(shots, "no-strings");
  const sprites = path.join(desktopAssets, "sprites/guitar");
  const strings = fs.readdirSync(sprites).filter((f) => /^string_[0-5](@\d+)?\.png$/.test(f));
  assert.ok(strings.length >= 6, `the strings' pictures in ${sprites}: ${strings.join(", ")}`);
  fs.mkdirSync(path.join(bare, "sprites/guitar"), { recursive: true });
  for (const f of strings) writeClearPng(path.join(bare, "sprites/guitar", f), pngSize(path.join(sprites, f)));
  const missing = difference(browserPicture, desktopPicture("guitar-desktop-no-strings.png", ["--assets", bare]));
  t.diagnostic(`without the strings: ${shown(missing)}`);
  assert.ok(!alike(missing), `a picture without its strings passes for the same: ${shown(missing)}`);
});
