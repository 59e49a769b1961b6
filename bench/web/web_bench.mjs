// The browser build in headless Chromium (SwiftShader, so frame times are the machine's, not a
// tablet's): what the first visit downloads before the first frame and in all, the time from
// navigation to the first frame and to the game screen (on this machine's loopback and on a
// 20 Mbit/s line), the first sound, frame times under ten fingers strumming the guitar, and
// the program's memory. Prints "name: value" lines like the other benchmarks. Run with
// scripts/bench web; TB_WEB_DIR measures another build/web (an older one, say).
import fs from "node:fs";
import path from "node:path";

import { centreOf, findObject, launchBrowser, line, openToy, pageState, settled, startServer, tap, touch, trace,
         webDir } from "../../tests/web/page.mjs";

const server = await startServer();
const browser = await launchBrowser();
const percentile = (list, p) => [...list].sort((a, b) => a - b)[Math.min(list.length - 1, Math.floor(p * list.length))];
const mb = (bytes) => (bytes / 1e6).toFixed(1);

// A first visit (a context of its own: nothing cached) from the intro to the game screen.
// `line` is null for the loopback, else { mbits, latencyMs }.
async function firstVisit(lineSpeed) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  if (lineSpeed) {
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency: lineSpeed.latencyMs, downloadThroughput: (lineSpeed.mbits * 1e6) / 8, uploadThroughput: 1e6 / 8 });
  }
  await page.goto(server.url + "?arg=--trace&arg=/trace.jsonl&arg=--seed&arg=1");
  await page.waitForFunction(() => window.Module?.tbFirstFrameSeen === true, null, { timeout: 300_000, polling: 20 });
  const firstFrame = Number(lines.find((l) => l.startsWith("page: first frame at")).match(/(\d+) ms/)[1]);
  let gameScreen;
  for (;;) {
    if ((await trace(page)).some((r) => r.event === "scene.loaded" && r.name === "game")) {
      gameScreen = await page.evaluate(() => performance.now());
      break;
    }
    await page.waitForTimeout(50);
  }
  // Every pack of the page in (a build without packs has everything before its first frame).
  await page.waitForFunction(() => window.tbPacks?.done ?? true, null, { timeout: 300_000 });
  // What the page asked for, by file of build/web: raw, and as the server sends it (its gzip
  // copy where there is one). The first download is all but the packs fetched in the background.
  const { asked, background } = await page.evaluate(() => ({
    asked: performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
      .map((e) => new URL(e.name).pathname.split("/").pop() || "index.html"),
    background: window.tbPacks ? tbPacks.index.tiers[tbPacks.tier].background.map((n) => tbPacks.index.packs[n].file) : [],
  }));
  const size = (f) => (fs.existsSync(f) ? fs.statSync(f).size : 0);
  const sum = (files) => [...new Set(files)].reduce((s, f) => {
    const raw = size(path.join(webDir, f));
    return [s[0] + raw, s[1] + (size(path.join(webDir, f + ".gz")) || raw)];
  }, [0, 0]);
  const bytes = { first: sum(asked.filter((f) => !background.includes(f))), all: sum(asked) };
  await context.close();
  return { firstFrame, gameScreen, bytes };
}

try {
  for (const [name, lineSpeed] of [["loopback", null], ["20mbit", { mbits: 20, latencyMs: 40 }]]) {
    const v = await firstVisit(lineSpeed);
    if (name === "loopback") {
      console.log(`first_download_mb: ${mb(v.bytes.first[0])} (${mb(v.bytes.first[1])} compressed in transfer)`);
      console.log(`every_download_mb: ${mb(v.bytes.all[0])} (${mb(v.bytes.all[1])} compressed in transfer)`);
    }
    console.log(`${name}_first_frame_ms: ${v.firstFrame}`);
    console.log(`${name}_game_screen_ms: ${v.gameScreen.toFixed(0)}`);
  }

  const page = await openToy(browser, server.url, { args: ["--scene", "game", "--minigame", "guitar", "--seed", "1"] });
  const dump = await settled(page, ["string_0", "string_5"]); // the pop-in
  await tap(page, { x: 40, y: 360 });
  await pageState(page, () => Module.SDL2?.audioContext?.state === "running", null, "the sound output never ran");
  const sound = page.lines.find((l) => l.startsWith("audio: running"));

  // Ten fingers sweep over the six strings and back, a little apart, a point a frame.
  const top = centreOf(page, findObject(dump, "string_0")), bottom = centreOf(page, findObject(dump, "string_5"));
  const fingers = Array.from({ length: 10 }, (_, i) => {
    const x = top.x - 300 + 60 * i;
    const down = line({ x, y: top.y - 30 }, { x, y: bottom.y + 30 }, 40);
    return { id: i + 1, points: [...down, ...down.slice().reverse(), ...down, ...down.slice().reverse()] };
  });
  await page.evaluate(() => {
    window.tbFrames = [];
    const step = (t) => { window.tbFrames.push(t); if (window.tbFrames.length < 100000) requestAnimationFrame(step); };
    requestAnimationFrame(step);
  });
  const audioBefore = await page.evaluate(() => window.tbAudioStats());
  await touch(page, fingers);
  const times = await page.evaluate(() => window.tbFrames.slice(1).map((t, i) => t - window.tbFrames[i]));
  const audioAfter = await page.evaluate(() => window.tbAudioStats());
  const memory = await page.evaluate(() => (typeof wasmMemory !== "undefined" ? wasmMemory.buffer.byteLength : 0));
  console.log(`first_sound: ${sound}`);
  console.log(`frames_under_ten_fingers: ${times.length}`);
  console.log(`frame_ms_p50: ${percentile(times, 0.5).toFixed(2)}`);
  console.log(`frame_ms_p99: ${percentile(times, 0.99).toFixed(2)}`);
  console.log(`wasm_memory_mb: ${(memory / 1048576).toFixed(1)}`);
  // Output buffers the page's thread filled too late under the ten fingers (a gap in the
  // sound), of those it filled; the browser's own count of output underruns.
  console.log(`audio_buffers_late_under_ten_fingers: ${audioAfter.late - audioBefore.late} of ${audioAfter.buffers - audioBefore.buffers}`);
  console.log(`audio_underruns_under_ten_fingers: ${audioAfter.underruns - audioBefore.underruns}`);
  await page.close();
} finally {
  await browser.close();
  server.close();
}
