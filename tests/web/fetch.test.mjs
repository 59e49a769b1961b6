// The privacy policy in the browser, fetched from a publisher's server that misbehaves: one
// that sends far more than the cap (the reading stops at the cap and the toy hangs up, long
// before the server is through) and one that stalls after the first line (the time-out ends
// it). The grown-up sees "Error" either way, as on the desktop.
import assert from "node:assert/strict";
import http from "node:http";
import { after, before, test } from "node:test";

import { centreOf, events, findObject, openCorner, openToy, servedToy, settled, tap, until, waitForTrace } from "./page.mjs";

// As the project's settings have them ("network").
const cap = 1048576, timeoutMs = 10_000;
// What the flooding server would send in all: the toy must hang up well before.
const floodBytes = 64 * cap;
const served = servedToy();
let publisher;

/// A publisher on a free port of this machine, answering the page's cross-origin requests:
/// /probe (the connectivity probe's page), /flood/... (a body that goes on and on) and
/// /stall/... (a first line, then nothing). `responses` records each body's bytes sent and
/// whether the toy hung up before its end.
function startPublisher() {
  const responses = [];
  const headers = { "Access-Control-Allow-Origin": "*", "Cross-Origin-Resource-Policy": "cross-origin",
                    "Cache-Control": "no-store", "Content-Type": "text/plain; charset=utf-8" };
  const httpServer = http.createServer((req, res) => {
    if (req.url === "/probe") {
      res.writeHead(200, { ...headers, "Content-Type": "text/html" });
      res.end("<!doctype html><title>publisher</title>" + " ".repeat(200));
      return;
    }
    if (!req.url.startsWith("/flood/") && !req.url.startsWith("/stall/")) {
      res.writeHead(404).end();
      return;
    }
    const record = { path: req.url, sent: 0, hungUp: false, ended: false };
    responses.push(record);
    res.on("close", () => { record.hungUp = !record.ended; });
    res.writeHead(200, headers);
    if (req.url.startsWith("/flood/")) {
      const chunk = Buffer.alloc(65536, "Tinyband privacy policy. ");
      const more = () => {
        while (record.sent < floodBytes && !res.destroyed) {
          record.sent += chunk.length;
          if (!res.write(chunk)) return res.once("drain", more);
        }
        record.ended = !res.destroyed;
        res.end();
      };
      more();
    } else {
      res.write("Tinyband privacy policy\n");
      record.sent = 24;
      // Ends only when the toy hangs up, or at the latest well after its time-out.
      const bound = setTimeout(() => { record.ended = true; res.end(); }, 6 * timeoutMs);
      res.on("close", () => clearTimeout(bound));
    }
  });
  return new Promise((resolve) => httpServer.listen(0, "127.0.0.1", () => {
    const url = `http://127.0.0.1:${httpServer.address().port}`;
    resolve({ url, responses, close: () => { httpServer.closeAllConnections(); httpServer.close(); } });
  }));
}

before(async () => {
  publisher = await startPublisher();
});
after(() => publisher?.close());

// Opens the privacy policy from the grown-ups' corner, with `host` as the policy's host;
// resolves to the policy request's "http.done" and the panel's dump once it shows.
async function fetchPolicy(host) {
  const args = ["--trace", "/trace.jsonl", "--seed", "1", "--scene", "game", "--device-language", "en",
                "--policy-host", host, "--probe-url", `${publisher.url}/probe`, "--probe-marker", "<!doctype html>"];
  const page = await openToy(served.browser, served.server.url, { args });
  try {
    await openCorner(page, 0);
    const panel = await settled(page, ["PolicyButton"]);
    await tap(page, centreOf(page, findObject(panel, "PolicyButton"), "uiRect"));
    const policyUrl = `${host}/assets/privacy-policy.txt`;
    const records = await waitForTrace(page, (list) => events(list, "http.done").some((r) => r.url === policyUrl),
                                       "answer to the policy's request");
    const done = events(records, "http.done").find((r) => r.url === policyUrl);
    const shown = await settled(page, ["PolicyText"]);
    const record = await until(page, () => publisher.responses.find((r) => r.path.startsWith(new URL(host).pathname) &&
                                                                          (r.hungUp || r.ended)),
                               "the publisher's answer never ended", { within: 600 });
    return { done, text: findObject(shown, "PolicyText").text, record };
  } finally {
    await page.close();
  }
}

test("a body past the cap stops the reading there: the toy hangs up and shows Error", async () => {
  const { done, text, record } = await fetchPolicy(`${publisher.url}/flood`);
  assert.equal(done.error, `body larger than ${cap} bytes`);
  assert.equal(done.bytes, cap);
  assert.equal(text, "Error");
  assert.ok(record.hungUp && record.sent < floodBytes / 4,
            `the toy read on: ${record.sent} of ${floodBytes} bytes sent, hung up: ${record.hungUp}`);
});

test("a server that stalls is given up at the time-out", async () => {
  const { done, text, record } = await fetchPolicy(`${publisher.url}/stall`);
  assert.match(done.error, new RegExp(`^timed out after ${timeoutMs} ms`));
  assert.equal(done.status, 200);
  assert.equal(text, "Error");
  assert.ok(record.hungUp, "the toy never hung up on the stalled server");
});
