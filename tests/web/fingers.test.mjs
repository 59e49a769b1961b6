// Several fingers on the browser build, as on a tablet: every minigame the home screen offers
// played with fingers at once, ten fingers and an eleventh, a resting palm, fingers that slide
// off the page, and the guitar and drum kit on landscape and portrait screens. Positions come
// from the live scene; the trace tells which page finger became which engine finger
// (touch.begin) and which finger played which key (key.press, then its audio.play).
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { before, test } from "node:test";

import { dumpScene, events, findObject, frames, has, line, openToy, servedToy, settled, touch, trace, until,
         waitForTrace } from "./page.mjs";

const traced = ["--trace", "/trace.jsonl", "--seed", "1"];
// Where the screenshots go (the page's pictures for a person to look at).
const shots = process.env.TB_WEB_SHOTS ?? path.join(os.tmpdir(), "tinyband-web-shots");
const served = servedToy();
before(() => fs.mkdirSync(shots, { recursive: true }));

async function withToy(options, play) {
  const page = await openToy(served.browser, served.server.url, options);
  try {
    // The identifiers of the page's own touches, as the page hands them to the program.
    await page.evaluate(() => {
      window.tbTouchIds = [];
      window.addEventListener("touchstart", (e) => {
        for (const t of e.changedTouches) window.tbTouchIds.push({ id: t.identifier, x: t.clientX, y: t.clientY });
      }, true);
    });
    return await play(page);
  } finally {
    await page.close();
  }
}

const hasType = (o, type) => (o.components ?? []).some((c) => (typeof c === "string" ? c : c.type) === type);
// The objects of `type` that can be touched now (other minigames' are inactive).
const live = (dump, type) => dump.objects.filter((o) => o.active !== false && o.colliders?.length && hasType(o, type));

/// Once the minigame is shown and its keys, shapes and animals have popped in (the same ones
/// touchable twice, half a second apart): the names of those of each type, and the dump of
/// them at rest.
async function shown(page, minigame, types) {
  await waitForTrace(page, has("minigame.select", { minigame: minigame[0].toUpperCase() + minigame.slice(1) }), `${minigame} shown`);
  let last = "";
  const names = await until(page, async () => {
    const dump = await dumpScene(page);
    const now = types.map((t) => live(dump, t).map((o) => o.name));
    const same = JSON.stringify(now) === last && now.some((n) => n.length);
    last = JSON.stringify(now);
    return same ? now : undefined;
  }, `${minigame}: nothing to play came`, { every: 30, describe: () => last });
  return { names, dump: await settled(page, names.flat()) };
}

// Engine pixels (origin bottom-left) per page pixel, from the dump's screen.
const scaleOf = (page, dump) => dump.screen[0] / page.viewportSize().width;

/// A point of an object's first collider, at fractions (fx, fy) of its box from its
/// bottom-left, in the page's coordinates.
function pointOn(page, dump, object, fx = 0.5, fy = 0.5) {
  const r = object.colliders[0], k = scaleOf(page, dump);
  return { x: (r[0] + r[2] * fx) / k, y: (dump.screen[1] - (r[1] + r[3] * fy)) / k };
}

/// A path through `points`, `steps` frames from one to the next, held `hold` frames at each end.
function through(points, steps = 6, hold = 2) {
  const out = Array(hold).fill(points[0]);
  for (let i = 1; i < points.length; ++i) out.push(...line(points[i - 1], points[i], steps).slice(1));
  return [...out, ...Array(hold).fill(points.at(-1))];
}

const stay = (at, n) => Array(n).fill(at);

/// The engine finger each stroke became: the page's touch identifier at the stroke's first
/// point, and the touch.begin naming that identifier as its platform finger. Fails when a
/// stroke got none, or two strokes share one.
async function enginesOf(page, strokes, records) {
  const seen = await page.evaluate(() => window.tbTouchIds);
  const begun = events(records, "touch.begin");
  const out = new Map();
  for (const s of strokes) {
    const p = s.points[0];
    const dom = seen.findLast((t) => Math.abs(t.x - p.x) < 1.5 && Math.abs(t.y - p.y) < 1.5);
    assert.ok(dom, `the page saw no touch of finger ${s.id} at ${JSON.stringify(p)}`);
    const begins = begun.filter((r) => r.platform === dom.id);
    assert.equal(begins.length, 1, `the page's touch ${dom.id} (finger ${s.id}) came down ${begins.length} times`);
    out.set(s.id, begins[0].finger);
  }
  assert.equal(new Set(out.values()).size, strokes.length, `fingers share an engine id: ${JSON.stringify([...out])}`);
  return out;
}

/// Every key in `keys` was pressed by `finger`, and sounded in the frame it was pressed.
function expectPlayed(records, keys, finger, who) {
  for (const key of keys) {
    const press = records.find((r) => r.event === "key.press" && r.object === key && r.finger === finger);
    assert.ok(press, `${key} was never pressed by ${who} (engine finger ${finger}); presses: ` +
      JSON.stringify(events(records, "key.press").map((r) => [r.object, r.finger])));
    assert.ok(records.some((r) => r.event === "audio.play" && r.object === key && r.frame === press.frame),
              `${key} pressed by ${who} did not sound`);
  }
}

/// No key has a finger on it, and a fresh tap takes the lowest engine id (no finger is
/// left down) and plays its key.
async function nothingHeld(page, key, id) {
  await frames(page, 3);
  const dump = await dumpScene(page);
  const held = live(dump, "InstrumentKey").filter((o) => o.state?.InstrumentKey?.fingersOn !== 0);
  assert.deepEqual(held.map((o) => [o.name, o.state?.InstrumentKey]), [], "keys still held");
  const from = (await trace(page)).length;
  const stroke = { id, points: stay(pointOn(page, dump, findObject(dump, key)), 3) };
  await touch(page, [stroke]);
  const records = (await waitForTrace(page, (list) => has("key.press", { object: key })(list.slice(from)),
                                      `${key} played by a later tap`)).slice(from);
  const fingers = await enginesOf(page, [stroke], records);
  assert.equal(fingers.get(id), 0, "the later tap should take engine finger 0: a finger was left down");
  expectPlayed(records, [key], 0, "the later tap");
}

// Opens a minigame by its button (or goes home by the minigame's own), once the curtain is gone.
async function switchTo(page, button, minigame) {
  const dump = await settled(page, [button]);
  const seen = (await trace(page)).length;
  await touch(page, [{ id: 1, points: stay(pointOn(page, dump, findObject(dump, button)), 3) }]);
  await waitForTrace(page, (list) => {
    const later = list.slice(seen);
    const chosen = later.findIndex((r) => r.event === "minigame.select" && r.minigame === minigame);
    return chosen >= 0 && has("fade.end", { object: "GameCurtain" })(later.slice(chosen));
  }, `${minigame} open, the curtain gone`);
}

// Plays the open minigame with several fingers at once, as a child does: two fingers slide
// across its keys (each over half of them), a finger drags each shape to its outline, and
// a finger taps each walking animal, all together; checks that each did what it touched
// with the engine finger the page's touch became.
async function playTogether(page, minigame) {
  const { names: [keyNames, shapeNames], dump } = await shown(page, minigame, ["InstrumentKey", "DragGameObject"]);
  const screen = { width: page.viewportSize().width, height: page.viewportSize().height };
  const inView = (p) => p.x > 0 && p.y > 0 && p.x < screen.width && p.y < screen.height;
  const animals = live(dump, "FollowPoints").filter((o) => hasType(o, "TouchEvent") && inView(pointOn(page, dump, o)));
  assert.ok(keyNames.length + shapeNames.length + animals.length > 0, `${minigame} shows nothing to play`);

  let id = 21;
  const strokes = [], plan = [];
  // The keys: the first half for one finger, the rest for another (one key: both on it).
  if (keyNames.length) {
    const half = Math.ceil(keyNames.length / 2);
    const groups = [keyNames.slice(0, half), keyNames.length > 1 ? keyNames.slice(half) : keyNames];
    groups.forEach((keys, g) => {
      const points = keys.map((k) => pointOn(page, dump, findObject(dump, k), g === 0 ? 0.4 : 0.6));
      strokes.push({ id: id += 3, points: through(points) });
      plan.push({ id, keys });
    });
  }
  const longest = Math.max(16, ...strokes.map((s) => s.points.length));
  for (const name of shapeNames) {
    const shape = findObject(dump, name);
    const outline = findObject(dump, name.replace(/^shape_/, "outline_"));
    const from = pointOn(page, dump, shape);
    const to = outline?.renderers?.length ? (() => {
      const r = outline.renderers[0], k = scaleOf(page, dump);
      return { x: (r[0] + r[2] / 2) / k, y: (dump.screen[1] - (r[1] + r[3] / 2)) / k };
    })() : { x: from.x, y: from.y - 150 };
    strokes.push({ id: id += 3, points: [...stay(from, 3), ...line(from, to, longest - 6), ...stay(to, 3)] });
    plan.push({ id, shape: name });
  }
  for (const animal of animals) {
    strokes.push({ id: id += 3, points: stay(pointOn(page, dump, animal), 4) });
    plan.push({ id, animal: animal.name });
  }

  const from = (await trace(page)).length;
  // While every finger is down (the third step), each shape and animal follows its own finger.
  let heldBy;
  await touch(page, strokes, async (step) => {
    if (step !== 2) return;
    const fingers = await enginesOf(page, strokes, (await trace(page)).slice(from));
    const now = await dumpScene(page);
    heldBy = plan.filter((p) => p.shape || p.animal).map((p) => {
      const o = findObject(now, p.shape ?? p.animal);
      const state = p.shape ? o.state?.DragGameObject?.dragFingerId : o.state?.TouchEvent?.fingerId;
      return [p.shape ?? p.animal, state, fingers.get(p.id)];
    });
  });
  for (const [name, state, finger] of heldBy ?? []) assert.equal(state, finger, `${name} is not held by its finger`);

  const records = (await waitForTrace(page, (list) => {
    const later = list.slice(from);
    return plan.every((p) => (p.shape ? later.some((r) => /^puzzle\.(snap|back)$/.test(r.event) && r.object === p.shape)
                              : p.animal ? has("audio.play", { object: p.animal })(later)
                              : p.keys.every((k) => has("audio.play", { object: k })(later))));
  }, `${minigame}: everything touched answered`)).slice(from);
  const fingers = await enginesOf(page, strokes, records);
  for (const p of plan) {
    if (p.keys) expectPlayed(records, p.keys, fingers.get(p.id), `finger ${p.id}`);
    if (p.shape) {
      // A shape let go on its outline snaps in with its sound.
      const drop = records.find((r) => /^puzzle\.(snap|back)$/.test(r.event) && r.object === p.shape);
      assert.equal(drop.event, "puzzle.snap", `${p.shape} did not snap into its outline`);
      assert.ok(records.some((r) => r.event === "audio.play" && r.frame === drop.frame), `${p.shape} snapped in silence`);
    }
  }
  return strokes.length;
}

test("every minigame the home screen offers plays with several fingers at once", () =>
  withToy({ args: [...traced, "--scene", "game"] }, async (page) => {
    const home = await settled(page, ["home_guitar"]);
    const minigames = home.objects.filter((o) => /^home_[a-z_0-9]+$/.test(o.name) && o.active !== false)
      .map((o) => o.name.slice("home_".length));
    assert.ok(minigames.length >= 5, `the home screen offers ${minigames.join(", ")}`);
    for (const name of minigames) {
      const title = name[0].toUpperCase() + name.slice(1);
      await switchTo(page, `home_${name}`, title);
      const fingers = await playTogether(page, name);
      assert.ok(fingers >= 2, `${name} was played with ${fingers} finger(s)`);
      await switchTo(page, `button_home_${name}`, "Home");
    }
  }));

test("ten fingers at once all sound, an eleventh is refused, and none stays down", () =>
  withToy({ args: [...traced, "--scene", "game", "--minigame", "xylophone"] }, async (page) => {
    const { names: [bars], dump } = await shown(page, "xylophone", ["InstrumentKey"]);
    // Each bar gets a finger, and the first ones a second finger of their own.
    const ten = Array.from({ length: 10 }, (_, i) => ({
      id: 40 + i, points: stay(pointOn(page, dump, findObject(dump, bars[i % bars.length]), 0.5, i < bars.length ? 0.4 : 0.7), 10),
    }));
    const eleventh = { id: 60, from: 4, points: stay(pointOn(page, dump, findObject(dump, bars[2]), 0.5, 0.85), 3) };
    const from = (await trace(page)).length;
    await touch(page, [...ten, eleventh]);
    const records = (await waitForTrace(page, (list) => has("touch.dropped")(list.slice(from)), "the eleventh finger dropped"))
      .slice(from);
    assert.deepEqual(events(records, "touch.dropped").map((r) => [r.count, r.limit]), [[1, 10]]);
    const fingers = await enginesOf(page, ten, records);
    ten.forEach((s, i) => expectPlayed(records, [bars[i % bars.length]], fingers.get(s.id), `finger ${s.id}`));
    assert.equal(events(records, "key.press").length, 10, "only the ten fingers play: " +
                 JSON.stringify(events(records, "key.press").map((r) => [r.object, r.finger])));
    await nothingHeld(page, bars[3], 70);
  }));

test("a palm resting on the guitar blocks no finger, and lifts with nothing held", () =>
  withToy({ args: [...traced, "--scene", "game", "--minigame", "guitar"] }, async (page) => {
    const strings = [0, 1, 2, 3, 4, 5].map((i) => `string_${i}`);
    const dump = await settled(page, strings);
    // The palm lies where nothing is: the point of the screen farthest from every collider.
    const { width, height } = page.viewportSize();
    const k = scaleOf(page, dump);
    const boxes = dump.objects.filter((o) => o.active !== false).flatMap((o) => o.colliders ?? []);
    const gap = (p) => Math.min(...boxes.map((r) => {
      const x = p.x * k, y = dump.screen[1] - p.y * k;
      return Math.hypot(Math.max(r[0] - x, 0, x - r[0] - r[2]), Math.max(r[1] - y, 0, y - r[1] - r[3])) / k;
    }));
    let palmAt = { x: 0, y: 0 };
    for (let x = 80; x < width - 80; x += 20)
      for (let y = 80; y < height - 80; y += 20) if (gap({ x, y }) > gap(palmAt)) palmAt = { x, y };
    assert.ok(gap(palmAt) > 40, `no room for a palm: ${JSON.stringify(palmAt)}`);
    const top = pointOn(page, dump, findObject(dump, strings[0])), bottom = pointOn(page, dump, findObject(dump, strings[5]));
    const dir = Math.sign(bottom.y - top.y);
    const palm = { id: 5, radius: 45, points: stay(palmAt, 44) };
    const strum = { id: 8, from: 6, points: line({ x: top.x, y: top.y - 30 * dir }, { x: top.x, y: bottom.y + 30 * dir }, 30) };
    const from = (await trace(page)).length;
    await touch(page, [palm, strum]);
    const records = (await waitForTrace(page, (list) => has("key.press", { object: strings[5] })(list.slice(from)),
                                        "the strum past the palm")).slice(from);
    const fingers = await enginesOf(page, [palm, strum], records);
    expectPlayed(records, strings, fingers.get(strum.id), "the strum");
    assert.deepEqual(events(records, "key.press").filter((r) => r.finger !== fingers.get(strum.id)), [], "the palm played");
    assert.deepEqual(events(records, "key.press").map((r) => r.object), strings, "in order, each once");
    await nothingHeld(page, strings[2], 9);
  }));

test("fingers that slide off the page and lift outside it end, and a later tap plays", () =>
  withToy({ args: [...traced, "--scene", "game", "--minigame", "drums"] }, async (page) => {
    const { names: [pads], dump } = await shown(page, "drums", ["InstrumentKey"]);
    const { width, height } = page.viewportSize();
    const left = pointOn(page, dump, findObject(dump, pads[0])), low = pointOn(page, dump, findObject(dump, pads.at(-1)));
    // One finger leaves by the left edge, one by the bottom, and both lift out there.
    const strokes = [
      { id: 31, points: [...stay(left, 3), ...line(left, { x: -60, y: left.y }, 12), ...stay({ x: -60, y: left.y }, 3)] },
      { id: 32, points: [...stay(low, 3), ...line(low, { x: low.x, y: height + 60 }, 12), ...stay({ x: low.x, y: height + 60 }, 3)] },
    ];
    assert.ok(strokes.every((s) => s.points.at(-1).x < 0 || s.points.at(-1).y > height) && width > 0);
    const from = (await trace(page)).length;
    await touch(page, strokes);
    const records = (await trace(page)).slice(from);
    const fingers = await enginesOf(page, strokes, records);
    expectPlayed(records, [pads[0]], fingers.get(31), "the finger that left by the left edge");
    expectPlayed(records, [pads.at(-1)], fingers.get(32), "the finger that left by the bottom");
    await nothingHeld(page, pads[1], 33);
  }));

test("the guitar and the drum kit fill landscape and portrait screens, and answer a tap there", async () => {
  const screens = [[1280, 720, 1], [1024, 768, 1], [390, 844, 3]];
  for (const [width, height, ratio] of screens) {
    for (const minigame of ["guitar", "drums"]) {
      const context = await served.browser.newContext({ viewport: { width, height }, hasTouch: true, deviceScaleFactor: ratio });
      try {
        await withToy({ args: [...traced, "--scene", "game", "--minigame", minigame], context, width, height }, async (page) => {
          // (settled compares with the page's size in the engine's pixels)
          page.size = { width: width * ratio, height: height * ratio };
          // The picture once everything has popped in: the keys, the buttons, the grown-ups' corner.
          const { names: [keys, buttons] } = await shown(page, minigame, ["InstrumentKey", "TouchEvent"]);
          const dump = await settled(page, [...keys, ...buttons, "GrownUpsCorner"]);
          assert.deepEqual(dump.screen, [width * ratio, height * ratio], "the canvas has the device's pixels");
          await page.screenshot({ path: path.join(shots, `${minigame}-${width}x${height}@${ratio}.png`) });
          const key = keys[Math.floor(keys.length / 2)];
          const from = (await trace(page)).length;
          const stroke = { id: 12, points: stay(pointOn(page, dump, findObject(dump, key)), 3) };
          await touch(page, [stroke]);
          const records = (await waitForTrace(page, (list) => has("key.press")(list.slice(from)), `${key} tapped`)).slice(from);
          const fingers = await enginesOf(page, [stroke], records);
          expectPlayed(records, [key], fingers.get(12), `a tap at ${width}x${height}`);
        });
      } finally {
        await context.close();
      }
    }
  }
});
