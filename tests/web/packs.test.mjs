// What the browser downloads and when: the first pack before the first frame, the rest while
// the start-up scenes run, of the pictures only the copies of the page's density, and a pack
// that does not arrive told with a button that tries again. Packs are held back or refused
// through the driver's request routing; the offline copy is off (no service worker), so that
// every request of the page passes the routing.
import assert from "node:assert/strict";
import { test } from "node:test";

import { centreOf, dumpScene, events, findObject, has, openToy, pageState, servedToy, settled, tap, trace,
         waitForTrace } from "./page.mjs";

const traced = ["--trace", "/trace.jsonl", "--seed", "1"];
const served = servedToy();

const packOf = (url) => new URL(url).pathname.split("/").pop().match(/^(.*)\.pack$/)?.[1];

// A context of its own without the offline copy; `route(name, route)` sees every pack asked
// for (return true when it handled the route), and `asked` lists them in order.
async function withContext({ width = 1280, height = 720, scale = 1, route } = {}, play) {
  const context = await served.browser.newContext({ viewport: { width, height }, hasTouch: true, deviceScaleFactor: scale,
                                             serviceWorkers: "block" });
  const asked = [];
  await context.route(/\.pack$/, async (r) => {
    const name = packOf(r.request().url());
    asked.push(name);
    if (!(route && (await route(name, r)))) await r.continue();
  });
  try {
    return await play(context, asked);
  } finally {
    await context.close();
  }
}

test("the first frame comes before the background packs, the game waits for them and then plays", () => {
  const held = [];
  let holding = true;
  return withContext({ route: (name, r) => holding && !name.startsWith("start@") && held.push(r) }, async (context) => {
    const page = await openToy(served.browser, served.server.url, { args: traced, context });
    try {
      // The intro is on the screen while nothing but the first pack has come.
      assert.ok(held.length >= 2, "the background packs were asked for and are held back");
      assert.deepEqual(Object.entries(await page.evaluate(() => window.tbPacks.state)).filter(([, s]) => s === "in")
        .map(([n]) => n), ["start@100"]);
      // The start-up scenes play on; the game's loader waits for the packs, with its bar.
      let records = await waitForTrace(page, has("scene.wait", { name: "game" }), "the game waiting");
      assert.deepEqual(events(records, "scene.loaded").map((r) => r.name), ["intro", "loading", "logo", "loader"]);
      await pageState(page, () => getComputedStyle(document.getElementById("waiting")).display !== "none", null,
                      "no bar while the game waits");
      assert.equal(events(await trace(page), "scene.loaded").length, 4, "no game before its packs");

      holding = false;
      for (const r of held) await r.continue();
      records = await waitForTrace(page, has("scene.loaded", { name: "game" }), "the game screen");
      assert.ok(records.findIndex((r) => r.event === "scene.ready" && r.name === "game") >= 0);
      await pageState(page, () => getComputedStyle(document.getElementById("waiting")).display === "none", null,
                      "the bar stays once the packs are in");
      // And it plays: the guitar opens from the home screen and a string sounds.
      await tap(page, centreOf(page, findObject(await settled(page, ["home_guitar"]), "home_guitar")));
      const strings = await settled(page, ["string_2"]);
      const seen = (await trace(page)).length;
      await tap(page, centreOf(page, findObject(strings, "string_2")));
      await waitForTrace(page, (list) => has("audio.play", { object: "string_2" })(list.slice(seen)), "string_2 played");
      assert.deepEqual(page.lines.filter((l) => l.startsWith("[error]")), []);
    } finally {
      await page.close();
    }
  });
});

test("a pack that does not arrive is told on the page with a button, and the toy goes on once it is tried again", () => {
  let refused = 0;
  const route = async (name, r) => {
    if (name !== "sounds" || refused > 0) return false;
    ++refused;
    await r.fulfill({ status: 503, body: "busy" });
    return true;
  };
  return withContext({ route }, async (context) => {
    const page = await context.newPage();
    const lines = [];
    page.on("console", (m) => lines.push(m.text()));
    page.on("pageerror", (e) => lines.push("[error] page: " + e.message));
    try {
      // The game screen first: it needs every pack, so the page keeps its loading picture.
      await page.goto(`${served.server.url}?${[...traced, "--scene", "game"].map((a) => "arg=" + encodeURIComponent(a)).join("&")}`);
      page.lines = lines;
      await pageState(page, () => getComputedStyle(document.getElementById("problem")).display === "flex", null,
                      "no message for the refused pack");
      assert.ok(lines.some((l) => /^\[error\] page: pack sounds did not arrive: sounds\.pack: the server answered 503/.test(l)),
                lines.join("\n"));
      assert.equal(await page.evaluate(() => Boolean(window.Module?.tbFirstFrameSeen)), false);
      assert.ok(await page.isVisible("#loading"), "the page is not blank meanwhile");

      await page.tap("#retry");
      await pageState(page, () => window.Module?.tbFirstFrameSeen === true, null, "no first frame after trying again");
      assert.equal(await page.isVisible("#problem"), false);
      const records = await waitForTrace(page, has("scene.loaded", { name: "game" }), "the game screen");
      assert.ok(has("scene.wait", { name: "game" })(records));
      assert.equal(refused, 1);
    } finally {
      await page.close();
    }
  });
});

test("the page fetches the pictures of the density its canvas draws, and no others", async () => {
  // Design screen 1920 x 1080 at 100 pixels per unit, scaled to the canvas's real pixels.
  const cases = [{ width: 1280, height: 720, scale: 1, tier: "100" },  // 66.7 px per unit
                 { width: 800, height: 450, scale: 1, tier: "50" },    // 41.7
                 { width: 1280, height: 720, scale: 2, tier: "full" }]; // 133.3: the full sizes
  for (const c of cases) {
    await withContext(c, async (context, asked) => {
      const page = await openToy(served.browser, served.server.url, { args: ["--scene", "game"], context, width: c.width, height: c.height });
      try {
        await pageState(page, () => window.tbPacks.done, null, "a pack did not come");
        assert.deepEqual(asked.sort(), [`pictures@${c.tier}`, "sounds", `start@${c.tier}`], JSON.stringify(c));
        // The engine draws no denser than the tier's copies have pixels for.
        const { screenDensity } = await dumpScene(page);
        if (c.tier !== "full") assert.ok(screenDensity * 0.98 <= Number(c.tier), `${screenDensity} in ${JSON.stringify(c)}`);
        assert.deepEqual(page.lines.filter((l) => l.startsWith("[error]")), []);
      } finally {
        await page.close();
      }
    });
  }
});
