// Driving the browser build in Debian's headless Chromium: a server for build/web, the
// browser, a page with touch, and what the page leaves in its file system (the trace, scene
// dumps). Positions come from the live scene dump, in the engine's screen pixels (origin at
// the bottom-left), and are turned into the page's coordinates here.
import { spawn } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import readline from "node:readline";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";

export const source = process.env.TB_SOURCE_DIR ?? fileURLToPath(new URL("../..", import.meta.url));
const require = createRequire(path.join(source, "web/node_modules/"));
const { chromium } = require("playwright-core");

export const webDir = process.env.TB_WEB_DIR ?? path.join(source, "build/web");

/// Serves build/web on a free port of this machine; resolves to { url, close }.
export function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(source, "web/serve.py"), "--dir", webDir, "--port", "0"],
                         { stdio: ["ignore", "pipe", "inherit"] });
    server.on("error", reject);
    server.on("exit", (code) => reject(new Error(`the server ended (${code})`)));
    readline.createInterface({ input: server.stdout }).on("line", (line) => {
      const m = line.match(/at (http:\/\/\S+)/);
      if (m) resolve({ url: m[1], close: () => server.kill() });
    });
  });
}

/// Debian's Chromium, headless, WebGL on SwiftShader. The sandbox is off only for root,
/// where Chromium refuses to start with it.
export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.TB_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist"],
  });
}

/// The served page and the browser for one test file: started before its first test and
/// closed after its last (node:test hooks); read `served.server` and `served.browser` inside tests.
export function servedToy() {
  const served = {};
  before(async () => {
    served.server = await startServer();
    served.browser = await launchBrowser();
  });
  after(async () => {
    await served.browser?.close();
    served.server?.close();
  });
  return served;
}

/// A page of the toy: `args` are the program's arguments (one ?arg= each). Resolves once
/// the first frame is drawn. The page's console lines collect in page.lines.
export async function openToy(browser, url, { args = [], width = 1280, height = 720, context } = {}) {
  context ??= await browser.newContext({ viewport: { width, height }, hasTouch: true, deviceScaleFactor: 1 });
  const page = await context.newPage();
  page.lines = [];
  page.on("console", (m) => page.lines.push(m.text()));
  page.on("pageerror", (e) => page.lines.push("[error] page: " + e.message));
  const query = args.map((a) => "arg=" + encodeURIComponent(a)).join("&");
  await page.goto(url + (query ? "?" + query : ""));
  try {
    await page.waitForFunction(() => window.Module && Module.tbFirstFrameSeen === true, null, { timeout: 120_000 });
  } catch (e) {
    await page.close();
    throw new Error(`no first frame: ${e.message}\n${page.lines.join("\n")}`);
  }
  page.cdp = await context.newCDPSession(page);
  page.size = { width, height };
  return page;
}

/// The program's frame count (the page's loop).
export const frame = (page) => page.evaluate(() => Module.ccall("tb_frame", "number", [], []));

// How long the page may show no new frame at all before a wait gives up: only a page whose
// loop has stopped (or a browser that hangs) comes near it.
const stalledMs = 120_000;

/// Resolves once the program has run `count` frames after frame `from` (default: now).
export async function frames(page, count, from) {
  const start = from ?? (await frame(page));
  try {
    await page.waitForFunction((n) => Module.ccall("tb_frame", "number", [], []) >= n, start + count,
                               { polling: "raf", timeout: stalledMs });
  } catch (e) {
    throw new Error(`the program's frames stopped: frame ${start + count} never came (now ${await frame(page)}): ${e.message}`);
  }
}

/// Waits until `fn(arg)` holds in the page, for what the page's own events bring (the sound
/// output running, the browser's storage written, the service worker in control); fails
/// with `what` and the page's last console lines.
export async function pageState(page, fn, arg, what) {
  try {
    await page.waitForFunction(fn, arg, { timeout: stalledMs });
  } catch (e) {
    throw new Error(`${what}: ${e.message}\n${page.lines.slice(-20).join("\n")}`);
  }
}

/// Waits until `check()` (run in this process) resolves to a value other than undefined, and
/// resolves to that value; checks every `every` frames, and fails after `within` frames of the
/// program (its time, whatever the machine's load) with `what` and the last state `describe()`
/// gives.
export async function until(page, check, what, { within = 3600, every = 6, describe } = {}) {
  const start = await frame(page);
  for (;;) {
    const value = await check();
    if (value !== undefined) return value;
    const now = await frame(page);
    if (now - start >= within) {
      const state = describe ? `: ${await describe()}` : "";
      throw new Error(`${what}: not within ${within} frames of the program${state}`);
    }
    await frames(page, every, now);
  }
}

/// The trace the page writes (started with --trace /trace.jsonl), as records.
export async function trace(page, file = "/trace.jsonl") {
  const text = await page.evaluate((f) => FS.readFile(f, { encoding: "utf8" }), file);
  return text.split("\n").filter(Boolean).map((l) => JSON.parse(l));
}

export const events = (records, event, object) =>
  records.filter((r) => r.event === event && (object === undefined || r.object === object));

/// Waits until `done(records)` holds for the trace; resolves to the trace. Fails, with the
/// trace's last events, when it does not hold within `within` frames.
export async function waitForTrace(page, done, what, within = 3600) {
  let records = [];
  return until(page, async () => {
    records = await trace(page);
    return done(records) ? records : undefined;
  }, `no ${what} in the trace`, { within, describe: () => "its last events: " +
    records.slice(-8).map((r) => r.event + (r.name ?? r.object ? ` ${r.name ?? r.object}` : "")).join(", ") });
}

/// A test for waitForTrace: a record of `event` whose fields include `fields`.
export const has = (event, fields = {}) => (records) =>
  records.some((r) => r.event === event && Object.entries(fields).every(([k, v]) => r[k] === v));

/// The live scene, as --dump-scene writes it.
export async function dumpScene(page) {
  const text = await page.evaluate(() => {
    if (Module.ccall("tb_dump_scene", "number", ["string"], ["/dump.json"]) !== 0) return null;
    return FS.readFile("/dump.json", { encoding: "utf8" });
  });
  if (!text) throw new Error("the page could not dump its scene");
  return JSON.parse(text);
}

export const findObject = (dump, name) => dump.objects.find((o) => o.name === name);

/// Waits until the named objects are active, on the screen and at rest (moved less than a few
/// pixels over 15 frames: the home screen's buttons bob gently for ever); resolves to that
/// scene's dump. Fails with where they were when they do not come to rest within `within`
/// frames.
export async function settled(page, names, within = 1800) {
  const box = (o) => o.uiRect ?? o.colliders?.[0];
  const onScreen = (r) => r[0] >= 0 && r[1] >= 0 && r[0] + r[2] <= page.size.width && r[1] + r[3] <= page.size.height;
  let last, boxes;
  return until(page, async () => {
    const dump = await dumpScene(page);
    boxes = names.map((n) => findObject(dump, n)).map((o) => (o && o.active !== false ? box(o) : undefined));
    if (!boxes.every((r) => r && onScreen(r))) {
      last = undefined;
      return undefined;
    }
    const still = last && boxes.every((r, i) => r.every((v, k) => Math.abs(v - last[i][k]) < 4));
    last = boxes;
    return still ? dump : undefined;
  }, `${names.join(", ")} did not come to rest`, { within, every: 15, describe: () => JSON.stringify(boxes) });
}

/// Centre of an object's first collider (or "renderers", or the UI rectangle "uiRect"), in
/// the page's coordinates.
export function centreOf(page, object, what = "colliders") {
  if (!object) throw new Error("no such object in the scene");
  const r = what === "uiRect" ? object.uiRect : object[what]?.[0];
  if (!r) throw new Error(`${object.name} has no ${what}`);
  return { x: r[0] + r[2] / 2, y: page.size.height - (r[1] + r[3] / 2) };
}

// The number words of a language, as the string table spells them.
function numberWords(language) {
  const table = JSON.parse(fs.readFileSync(path.join(source, "assets/Game/multilanguage-strings.json"), "utf8"));
  return table.laguages[language].stringsGroups.find((g) => g.nameID === "numbers").strings;
}

// Opens the grown-ups' corner as a grown-up does: two quick taps on its button, then the keys
// of the words the gate shows. Resolves to the question's digits.
export async function openCorner(page, language) {
  const layout = await settled(page, ["GrownUpsCorner"]);
  const corner = centreOf(page, findObject(layout, "GrownUpsCorner"), "uiRect");
  await touch(page, [{ id: 1, points: [corner, corner] }]);
  await touch(page, [{ id: 2, points: [corner, corner] }]);
  await waitForTrace(page, has("gate.open"), "the gate");
  const gate = await settled(page, ["GateWord_0", "GateWord_1", "GateWord_2", "GateKey_0", "GateKey_9"]);
  const words = numberWords(language);
  const digits = [0, 1, 2].map((i) => words.indexOf(findObject(gate, `GateWord_${i}`).text.replace(/,$/, "")));
  if (!digits.every((d) => d >= 0)) throw new Error("the gate shows no number words: " + JSON.stringify(digits));
  for (const d of digits) await tap(page, centreOf(page, findObject(gate, `GateKey_${d}`), "uiRect"));
  const records = await waitForTrace(page, has("gate.unlock"), "the gate unlocked");
  const asked = events(records, "gate.open").at(-1).question;
  if (asked !== digits.join("")) throw new Error(`the gate asked ${asked}, its words say ${digits.join("")}`);
  return digits;
}

/// Fingers through the DevTools protocol, as a touch screen sends them. `strokes` is a list
/// of { id, points: [{x, y}, ...], radius (default 8: a fingertip), from (the step it comes
/// down at, default 0) }: every finger moves one point a step, all in one event, and a step
/// lasts one frame of the program (a screen reports its touches once a frame), so that a
/// loaded machine's slow frames see every point.
/// `afterStep(i)`, when given, is awaited once step i's frame has run (a look at the scene
/// while the fingers are down).
export async function touch(page, strokes, afterStep) {
  // A start or a move names every finger down after it, as the protocol wants.
  const start = (s) => s.from ?? 0;
  const steps = Math.max(...strokes.map((s) => start(s) + s.points.length));
  const at = (s, i) => s.points[i - start(s)];
  const send = (type, list, i) => page.cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: list.map((s) => ({ x: at(s, i).x, y: at(s, i).y, id: s.id, radiusX: s.radius ?? 8,
                                          radiusY: s.radius ?? 8, force: 1 })) });
  const down = new Set();
  for (let i = 0; i < steps; ++i) {
    const live = strokes.filter((s) => start(s) <= i && i < start(s) + s.points.length);
    const held = live.filter((s) => down.has(s.id));
    if (held.length && i > 0) await send("touchMove", held, i);
    if (live.length > held.length) {
      live.forEach((s) => down.add(s.id));
      await send("touchStart", live, i);
    }
    await frames(page, 1);
    if (afterStep) await afterStep(i);
    // An end names the fingers that lift (the others stay down).
    const lifting = live.filter((s) => i + 1 >= start(s) + s.points.length);
    if (lifting.length) {
      lifting.forEach((s) => down.delete(s.id));
      await send("touchEnd", lifting, i);
    }
  }
}

/// A tap of one finger.
export const tap = (page, at, id = 1) => touch(page, [{ id, points: [at, at, at] }]);

/// Points from a to b in `steps` equal steps (both ends included).
export function line(a, b, steps) {
  return Array.from({ length: steps }, (_, i) => ({ x: a.x + ((b.x - a.x) * i) / (steps - 1), y: a.y + ((b.y - a.y) * i) / (steps - 1) }));
}
