// The web build in headless Chromium, as a phone would run it: 270 x 480 CSS pixels in portrait with touch
// (SwiftShader draws that size at a playable rate; a phone's 540 x 960 would crawl).
//
//   node browser_test.js BUILD_WEB_DIR SHOTS_DIR CHROMIUM
//
// Serves BUILD_WEB_DIR on 127.0.0.1 (a port the system picks), then in one browser profile, so IndexedDB
// lasts from page to page:
//   1. the menu shows; a quick touch tap on Play starts a match; switching to another tab and back pauses
//      it, and so does turning the phone sideways; the run ends after its --seconds with a report naming the
//      started match;
//   2. a bot match ends decided, with its exit report on the console and coins earned;
//   3. the page loaded again still has those coins;
//   4. at a pixel ratio of 2 the drawing buffer is twice the CSS size, and follows a resize;
//   5. a bad value in the address is refused on the page; 6. without IndexedDB the game still starts.
// Prints "figure web_fps_270x480 N" (the bot match's frames per second) and exits 0 when all hold.
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [webDir, shotsDir, chromium] = process.argv.slice(2);
const kWidth = 270;
const kHeight = 480;
// The Play button: centred, its middle 205 of 1920 reference units above the bottom edge.
const kPlay = {x: kWidth / 2, y: kHeight - (205 / 1920) * kHeight};
// The pause panel's Resume button, where it is drawn at this size.
const kResume = {x: kWidth / 2, y: 195};

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
               ".data": "application/octet-stream", ".png": "image/png", ".json": "application/json"};
function serve(root) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream",
                        "Cache-Control": "no-store"});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// A page of the game with its console collected; `query` is the address' query.
async function open(browser, base, query, {scale = 1} = {}) {
  const page = await browser.newPage();
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push(`pageerror: ${e.message}`));
  // Touch and the phone's viewport before the game starts: changing them later reloads the page.
  await page.setViewport({width: kWidth, height: kHeight, deviceScaleFactor: scale, isMobile: true,
                          hasTouch: true});
  await page.goto(`${base}/index.html${query}`);
  return {page, lines};
}

const started = (page, timeout = 120000) =>
  page.waitForFunction(() => document.getElementById("status").style.display === "none", {timeout});
const ended = (page, timeout) => page.waitForFunction(() => window.Module && Module.blastyardExitCode !== undefined,
                                                     {timeout, polling: 250});
const savesIdle = (page) => page.waitForFunction(
    () => { const s = Module.blastyard && Module.blastyard.saves; return s && s.loaded && !s.busy && !s.again; },
    {timeout: 30000, polling: 100});

// The exit report: the last console line that is a JSON object with an "outcome".
function report(lines) {
  for (let i = lines.length - 1; i >= 0; --i) {
    if (!lines[i].startsWith("{")) continue;
    try {
      const r = JSON.parse(lines[i]);
      if ("outcome" in r) return r;
    } catch (e) { /* not the report */ }
  }
  return null;
}

// Distinct colours in a screenshot, decoded by the page itself: a blank or one-colour canvas has very few.
async function colours(page, png) {
  return page.evaluate(async (b64) => {
    const blob = await (await fetch(`data:image/png;base64,${b64}`)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    const px = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4) seen.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
    return seen.size;
  }, png.toString("base64"));
}

async function shot(page, name) {
  const file = path.join(shotsDir, name);
  const png = await page.screenshot({path: file});
  console.log(`     screenshot ${file}`);
  return png;
}

function dump(lines, title) {
  console.log(`---- console of ${title} (last 30 lines)`);
  for (const l of lines.slice(-30)) console.log(`     ${l}`);
}

// Switches to another tab and back, as a player leaving the game for another app does: the game's page is
// hidden meanwhile (the browser calls no frames there) and shown again.
async function switchAway(browser, page, ms) {
  const other = await browser.newPage();
  await other.bringToFront();
  await new Promise((r) => setTimeout(r, 100));
  const hidden = await page.evaluate(() => document.hidden);
  await new Promise((r) => setTimeout(r, ms));
  await page.bringToFront();
  await other.close();
  return hidden;
}

async function main() {
  const server = await serve(path.resolve(webDir));
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
           "--autoplay-policy=user-gesture-required"],
  });
  try {
    // 1. Menu, a quick tap on Play, the pause of a hidden page. The level is named: a first start would open
    //    the training ground instead of the menu.
    {
      const {page, lines} = await open(browser, base, "?scene=Hexagon&seconds=14&seed=5");
      await started(page);
      await new Promise((r) => setTimeout(r, 1500));
      const menu = await shot(page, "menu.png");
      check(await colours(page, menu) > 20, "the menu is drawn (more than a few colours on the canvas)");
      const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      check(canvas[0] === kWidth && canvas[1] === kHeight, `the canvas fills the viewport: ${canvas}`);
      await page.touchscreen.tap(kPlay.x, kPlay.y);  // down and up at once: a quick tap
      await new Promise((r) => setTimeout(r, 2500));
      await shot(page, "match.png");
      const audio = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
                                              Module.SDL2.audioContext.state);
      check(audio === "running", `audio runs after the first touch (${audio})`);
      check(await switchAway(browser, page, 1000), "another tab in front hides the game's page");
      await new Promise((r) => setTimeout(r, 800));
      const paused = await shot(page, "paused.png");
      await new Promise((r) => setTimeout(r, 700));
      const later = await page.screenshot();
      check(lines.some((l) => l.includes("page hidden")), "the hidden page is noticed");
      check(paused.equals(later), "and the match stands still behind the pause panel once it is shown again");
      // Resumed, then the phone turned sideways and back: the hint to hold it upright covers the game, which
      // pauses again.
      await page.touchscreen.tap(kResume.x, kResume.y);
      await new Promise((r) => setTimeout(r, 800));
      const resumed = await page.screenshot();
      await new Promise((r) => setTimeout(r, 300));
      check(!resumed.equals(await page.screenshot()), "Resume lets the match go on");
      await page.setViewport({width: kHeight, height: kWidth, isMobile: true, hasTouch: true});
      await new Promise((r) => setTimeout(r, 800));
      await shot(page, "sideways.png");
      await page.setViewport({width: kWidth, height: kHeight, isMobile: true, hasTouch: true});
      await new Promise((r) => setTimeout(r, 800));
      const again = await shot(page, "paused_sideways.png");
      await new Promise((r) => setTimeout(r, 700));
      check(lines.filter((l) => l.includes("page hidden")).length === 2 && again.equals(await page.screenshot()),
            "a phone turned sideways pauses the match too");
      await ended(page, 120000);
      const r = report(lines);
      check(r !== null && r.enemies > 0, `the tap on Play started a match: ${JSON.stringify(r)}`);
      check(r !== null && r.outcome === "none", "and the match is still on when the run ends (paused)");
      if (failures.length) dump(lines, "the tap page");
      await page.close();
    }

    // 2. A bot match to its end.
    let coins = 0;
    {
      const {page, lines} = await open(browser, base, "?bot&seed=1&scene=Hexagon");
      await started(page);
      await new Promise((r) => setTimeout(r, 8000));
      await shot(page, "bot_match.png");
      await ended(page, 300000);
      await savesIdle(page);
      const r = report(lines);
      const code = await page.evaluate(() => Module.blastyardExitCode);
      check(code === 0, `the bot's run exits with 0 (${code})`);
      check(r !== null && (r.outcome === "won" || r.outcome === "lost"),
            `the bot's match is decided: ${JSON.stringify(r)}`);
      check(r !== null && r.coins > 0 && r.errors === 0, "it earned coins, without errors");
      if (r && r.fps) console.log(`figure web_fps_270x480 ${Math.round(r.fps * 10) / 10}`);
      coins = r ? r.coins : 0;
      if (failures.length) dump(lines, "the bot page");
      await page.close();
    }

    // 3. The coins after a reload.
    {
      const {page, lines} = await open(browser, base, "?seconds=2");
      await ended(page, 120000);
      const r = report(lines);
      check(r !== null && coins > 0 && r.coins === coins, `the coins survive a reload: ${coins} → ${r && r.coins}`);
      await page.close();
    }

    // 4. A pixel ratio of 2, then a resize.
    {
      const {page} = await open(browser, base, "", {scale: 2});
      await started(page);
      const before = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      check(before[0] === 2 * kWidth && before[1] === 2 * kHeight, `pixel ratio 2: a ${before} drawing buffer`);
      await page.setViewport({width: 240, height: 400, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
      await page.waitForFunction(() => Module.canvas.width === 480, {timeout: 20000}).catch(() => {});
      const after = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
      check(after[0] === 480 && after[1] === 800, `after a resize to 240 x 400: ${after}`);
      await page.close();
    }

    // 5. A bad value in the address is refused with the command line's message, on the page.
    {
      const {page} = await open(browser, base, "?seed=x");
      await ended(page, 60000);
      const [code, text] = await page.evaluate(() => [Module.blastyardExitCode,
                                                      document.getElementById("status").textContent]);
      check(code === 2 && text.includes("--seed needs a non-negative integer"), `?seed=x is refused: ${code} "${text}"`);
      await page.close();
    }

    // 6. Without browser storage (switched off, some private modes) the game still plays, and says so.
    {
      const page = await browser.newPage();
      const lines = [];
      page.on("console", (m) => lines.push(m.text()));
      await page.evaluateOnNewDocument(() => Object.defineProperty(window, "indexedDB", {get: () => undefined}));
      await page.setViewport({width: kWidth, height: kHeight, isMobile: true, hasTouch: true});
      await page.goto(`${base}/index.html?seconds=1`);
      await ended(page, 60000);
      const code = await page.evaluate(() => Module.blastyardExitCode);
      check(code === 0 && lines.some((l) => l.includes("no browser storage for the saves")),
            `no IndexedDB: the game starts anyway and warns (${code})`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  if (failures.length) {
    console.log(`web test: ${failures.length} failed`);
    process.exit(1);
  }
  console.log("web test: all passed");
}

main().catch((e) => {
  console.error(`web test: ${e.stack || e}`);
  process.exit(1);
});
