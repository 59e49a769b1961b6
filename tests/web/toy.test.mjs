// The browser build played in headless Chromium, as a child and a grown-up play it: with
// fingers on a touch screen, positions read from the live scene. Each test opens its own page
// (its own program) on the served build/web.
import assert from "node:assert/strict";
import { test } from "node:test";

import { centreOf, events, findObject, frames, has, line, openCorner, openToy, pageState, servedToy, settled, tap,
         touch, trace, waitForTrace } from "./page.mjs";

const traced = ["--trace", "/trace.jsonl", "--seed", "1"];
const served = servedToy();

// Runs `play` on a fresh page of the toy and closes the page whatever happens.
async function withToy(options, play) {
  const page = await openToy(served.browser, served.server.url, options);
  try {
    return await play(page);
  } finally {
    await page.close();
  }
}

test("the first touch starts the sound, and the toy plays its scene list to the game screen", () =>
  withToy({ args: traced }, async (page) => {
    // (Chromium under the driver counts the page as touched already, so the output may run
    // before the tap; on a tablet it starts with this tap's end.)
    await tap(page, { x: 640, y: 360 });
    await pageState(page, () => Module.SDL2?.audioContext?.state === "running", null, "the sound output never ran");
    const records = await waitForTrace(page, has("scene.loaded", { name: "game" }), "game screen", 5400);
    assert.deepEqual(events(records, "scene.loaded").map((r) => r.name), ["intro", "loading", "logo", "loader", "game"]);
    assert.ok(page.lines.some((l) => /^audio: running at \d+ Hz/.test(l)), page.lines.join("\n"));
    assert.deepEqual(page.lines.filter((l) => l.startsWith("[error]")), []);
  }));

test("a strum with one finger sounds all six strings in order, two fingers sound their two strings", () =>
  withToy({ args: [...traced, "--scene", "game", "--minigame", "guitar"] }, async (page) => {
    const strings = [0, 1, 2, 3, 4, 5].map((i) => `string_${i}`);
    const dump = await settled(page, strings);
    const at = strings.map((s) => centreOf(page, findObject(dump, s)));
    const top = at[0], bottom = at[5];
    const dir = Math.sign(bottom.y - top.y);
    const stringsPlayed = (list, from = 0) =>
      events(list, "audio.play").slice(from).map((r) => r.object).filter((o) => o?.startsWith("string_"));
    await touch(page, [{ id: 7, points: line({ x: top.x, y: top.y - 40 * dir }, { x: top.x, y: bottom.y + 40 * dir }, 30) }]);
    let records = await waitForTrace(page, has("audio.play", { object: "string_5" }), "string_5 played");
    assert.deepEqual(stringsPlayed(records), strings);

    // Two fingers at once, each on its own string, with ids of their own.
    const before = events(records, "audio.play").length;
    await touch(page, [{ id: 3, points: [at[1], at[1], at[1]] }, { id: 9, points: [at[4], at[4], at[4]] }]);
    await waitForTrace(page, (list) => stringsPlayed(list, before).length >= 2, "two strings played");
    // Time for a third string, should the touches sound one: a tap answers in its frame.
    await frames(page, 30);
    assert.deepEqual(stringsPlayed(await trace(page), before).sort(), ["string_1", "string_4"]);
  }));

// Taps each minigame's button on the home screen and its home button, as a child does; each
// switch waits until the minigame is open and the curtain gone.
async function openEveryMinigame(page) {
  // Every minigame the home screen offers: its button home_<name>, the minigame <Name>, and
  // that minigame's own button home, button_home_<name>.
  const home = await settled(page, ["home_guitar"]);
  const cases = home.objects.filter((o) => /^home_[a-z]+$/.test(o.name) && o.active !== false).map((o) => {
    const name = o.name.slice("home_".length);
    return [o.name, name[0].toUpperCase() + name.slice(1), `button_home_${name}`];
  });
  // A switch happens under the curtain, and nothing answers a touch until it has opened.
  const switchTo = async (at, minigame) => {
    const seen = (await trace(page)).length;
    await tap(page, at);
    await waitForTrace(page, (list) => {
      const after = list.slice(seen);
      const chosen = after.findIndex((r) => r.event === "minigame.select" && r.minigame === minigame);
      return chosen >= 0 && has("fade.end", { object: "GameCurtain" })(after.slice(chosen));
    }, `${minigame} open, the curtain gone`);
  };
  for (const [button, minigame, back] of cases) {
    await switchTo(centreOf(page, findObject(await settled(page, [button]), button)), minigame);
    await switchTo(centreOf(page, findObject(await settled(page, [back]), back)), "Home");
  }
}

test("a tap on the home screen opens each minigame, and its home button comes back", () =>
  withToy({ args: [...traced, "--scene", "game"] }, openEveryMinigame));

test("the gate opens with the words it shows, and a language chosen behind it survives a reload", async () => {
  const context = await served.browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true, deviceScaleFactor: 1 });
  const args = [...traced, "--scene", "game", "--device-language", "en"];
  try {
    await withToy({ args, context }, async (page) => {
      await openCorner(page, 0);
      const panel = await settled(page, ["Language_1"]);
      const kept = await page.evaluate(() => window.tbPersisted ?? 0);
      await tap(page, centreOf(page, findObject(panel, "Language_1"), "uiRect"));
      await waitForTrace(page, has("language.changed", { cause: "change", language: 1 }), "Spanish");
      // Written, and copied into the browser's storage.
      await pageState(page, (n) => window.tbPersisted > n, kept, "the settings never reached the browser's storage");
    });
    // The same browser profile again: the stored choice wins over the device language.
    await withToy({ args, context }, async (page) => {
      const records = await waitForTrace(page, has("language.changed", { cause: "start" }), "the start");
      assert.equal(events(records, "language.changed").find((r) => r.cause === "start").language, 1);
    });
  } finally {
    await context.close();
  }
});

test("after one visit the toy starts with no network at all, and opens every minigame", async () => {
  const context = await served.browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true, deviceScaleFactor: 1 });
  const args = [...traced, "--scene", "game"];
  try {
    await withToy({ args, context }, async (page) => {
      // The offline copy is complete once the page's service worker controls it and every
      // pack the page uses is in (each is kept as it comes).
      await pageState(page, () => navigator.serviceWorker.controller !== null && window.tbPacks.done, null,
                      "no service worker took the page, or a pack did not come");
    });
    await context.setOffline(true);
    await withToy({ args, context }, async (page) => {
      await waitForTrace(page, has("scene.loaded", { name: "game" }), "the game screen offline");
      assert.equal(await page.evaluate(() => navigator.onLine), false);
      await openEveryMinigame(page);
    });
  } finally {
    await context.close();
  }
});

test("the canvas follows the page: a turned screen re-fits the scene, and its strings still sound", () =>
  withToy({ args: [...traced, "--scene", "game", "--minigame", "guitar"] }, async (page) => {
    await settled(page, ["string_0", "string_5"]);
    await page.setViewportSize({ width: 600, height: 900 });
    page.size = { width: 600, height: 900 };
    await pageState(page, () => document.getElementById("canvas").height === 900, null, "the canvas did not follow the page");
    const dump = await settled(page, ["string_0", "string_5"]);
    assert.deepEqual(dump.screen, [600, 900]);
    const at = centreOf(page, findObject(dump, "string_3"));
    const seen = (await trace(page)).length;
    await tap(page, at, 4);
    await waitForTrace(page, (list) => has("audio.play", { object: "string_3" })(list.slice(seen)), "string_3 played");
  }));

test("nothing under a hand scrolls, zooms, selects or calls up a menu", () =>
  withToy({ args: ["--scene", "game"] }, async (page) => {
    const seen = await page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      canvas.dispatchEvent(menu);
      const style = getComputedStyle(document.body);
      return { menuShown: !menu.defaultPrevented, touchAction: getComputedStyle(canvas).touchAction,
               select: style.userSelect, overflow: style.overflow,
               zoomable: !/user-scalable=no/.test(document.querySelector("meta[name=viewport]").content) };
    });
    assert.deepEqual(seen, { menuShown: false, touchAction: "none", select: "none", overflow: "hidden", zoomable: false });
  }));
