// The browser build in headless Chromium (SwiftShader, so frame times are the machine's, not a
// tablet's): what the first visit downloads, the time from navigation to the first frame and to
// the first sound, frame times under ten fingers strumming the guitar, and the program's memory.
// Prints "name: value" lines like the other benchmarks. Run with scripts/bench web.
import { centreOf, findObject, launchBrowser, line, openToy, pageState, settled, startServer, tap, touch } from "../../tests/web/page.mjs";

const server = await startServer();
const browser = await launchBrowser();
const percentile = (list, p) => [...list].sort((a, b) => a - b)[Math.min(list.length - 1, Math.floor(p * list.length))];
try {
  const page = await openToy(browser, server.url, { args: ["--scene", "game", "--minigame", "guitar", "--seed", "1"] });
  const firstFrame = Number(page.lines.find((l) => l.startsWith("page: first frame at")).match(/(\d+) ms/)[1]);
  const bytes = await page.evaluate(() => performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation"))
    .reduce((sum, e) => [sum[0] + e.transferSize, sum[1] + e.decodedBodySize], [0, 0]));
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
  console.log(`download_bytes: ${bytes[1]}`);
  console.log(`download_transferred_bytes: ${bytes[0]}`);
  console.log(`first_frame_ms: ${firstFrame}`);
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
