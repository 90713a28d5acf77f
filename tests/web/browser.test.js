'use strict';
// The web build in a real browser: Debian's Chromium, headless with software WebGL, driven over
// its DevTools protocol, the page served by the native build's `spyglass cloud-emulator --web`
// over HTTPS (its certificate trusted by its key hash). Without Chromium these tests skip with one
// line, except under CI=true, where a browser that does not start fails the run.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { decodePng, comparePictures } = require('./png.js');

const { native, chromium, startEmulator, launch } = require('./harness.js');
const shots = process.env.SPYGLASS_WEB_SHOTS;
const inCi = process.env.CI === 'true';
const skip = !fs.existsSync(chromium) && !inCi ? `no Chromium at ${chromium} (apt-get install chromium)` : false;
if (skip) console.log(`# browser tests skipped: ${skip}`);

/// Opens the page and waits for drawn frames; fails on a page error or a game error line.
async function openGame(context, url, viewport) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  if (viewport) await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction('window.spyglass && (window.spyglass.framesDrawn >= 3 || window.spyglass.error)',
    { timeout: 90000 });
  const error = await page.evaluate(() => window.spyglass.error);
  assert.strictEqual(error, '', `the game stopped: ${error}`);
  return { page, errors };
}

async function waitForScene(page, name) {
  try {
    await page.waitForFunction((n) => window.spyglass.scene() === n, { timeout: 30000 }, name);
  } catch (e) {
    throw new Error(`scene ${name} did not come; the page is on ${await page.evaluate(() => window.spyglass.scene())}`);
  }
}

/// Waits until `frames` more frames have been drawn.
async function frames(page, count) {
  const start = await page.evaluate(() => window.spyglass.framesDrawn);
  await page.waitForFunction((s, c) => window.spyglass.framesDrawn >= s + c, { timeout: 60000 }, start, count);
}

async function touch(client, type, points) {
  await client.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 1, radiusY: 1, force: 1 })),
  });
}

/// A one-finger tap at a page point, held for a frame.
async function tapAt(page, client, x, y) {
  await touch(client, 'touchStart', [[x, y]]);
  await frames(page, 2);
  await touch(client, 'touchEnd', []);
  await frames(page, 2);
}

async function tapObject(page, client, name) {
  await page.waitForFunction((n) => { const at = window.spyglass.locate(n); return at && at.active; },
    { timeout: 30000 }, name);
  let at = await page.evaluate((n) => window.spyglass.locate(n), name);
  // A button in a row wider than a phone: swipe the row as a player would, until it is in view.
  const viewport = page.viewport();
  for (let swipe = 0; swipe < 6 && (at.x < 20 || at.x > viewport.width - 20); ++swipe) {
    const toLeft = at.x > viewport.width - 20;
    const from = toLeft ? viewport.width * 0.8 : viewport.width * 0.2;
    await gesture(page, client, [[from, at.y]], [[viewport.width - from, at.y]], 10);
    await frames(page, 30);
    at = await page.evaluate((n) => window.spyglass.locate(n), name);
  }
  await tapAt(page, client, at.x, at.y);
}

/// Fingers moving from `from` to `to` (one [x, y] per finger) over `steps` frames.
async function gesture(page, client, from, to, steps = 12) {
  await touch(client, 'touchStart', from);
  await frames(page, 1);
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await touch(client, 'touchMove', from.map(([x, y], k) => [x + (to[k][0] - x) * t, y + (to[k][1] - y) * t]));
    await frames(page, 1);
  }
  await touch(client, 'touchEnd', []);
  await frames(page, 2);
}

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

test('the web build in Chromium', { skip, timeout: 15 * 60 * 1000 }, async (t) => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'spyglass-web-test-'));
  const emulator = await startEmulator(scratch);
  let browser;
  try {
    browser = await launch(scratch, emulator.hash);

    await t.test('the page loads into a WebGL 2 canvas and draws the title scene', async () => {
      // Each part in a browser context of its own: its own IndexedDB and its own locks.
      const context = await browser.createBrowserContext();
      const { page, errors } = await openGame(context, emulator.url);
      const webgl2 = await page.evaluate(() => !!document.getElementById('canvas').getContext('webgl2'));
      assert.ok(webgl2, 'the canvas has no WebGL 2 context');
      assert.strictEqual(await page.evaluate(() => window.spyglass.scene()), 'Cover');
      const shot = decodePng(await page.screenshot());
      const colours = new Set();
      for (let i = 0; i < shot.pixels.length; i += 4 * 97) colours.add(shot.pixels.readUInt32BE(i));
      assert.ok(colours.size > 8, `the canvas shows ${colours.size} colours: nothing drawn`);
      assert.deepStrictEqual(errors, []);
      await context.close();
    });

    await t.test('the title matches the native offscreen render at the same pixel size', async () => {
      const width = 640, height = 360;
      const context = await browser.createBrowserContext();
      const { page } = await openGame(context, emulator.url, { width, height, deviceScaleFactor: 1 });
      await frames(page, 10);
      const web = decodePng(await page.screenshot());
      await context.close();
      const scenario = path.join(scratch, 'title.json');
      fs.writeFileSync(scenario, JSON.stringify({ scene: 'Cover', screen: [width, height],
        steps: [{ frames: 10 }, { screenshot: 'title' }] }));
      execFileSync(native, ['sim', scenario, '--screenshots', path.join(scratch, 'native'), '--report',
        path.join(scratch, 'title-report.json')], { stdio: 'ignore' });
      const nativeShot = decodePng(fs.readFileSync(path.join(scratch, 'native', 'title.png')));
      const { meanDifference, farShare } = comparePictures(web, nativeShot);
      console.log(`# title: mean difference ${meanDifference.toFixed(3)}/255, ${(farShare * 100).toFixed(3)} % of pixels off by more than 24`);
      assert.ok(meanDifference <= 3, `mean difference ${meanDifference} above 3/255`);
      assert.ok(farShare <= 0.03, `${farShare * 100} % of pixels off by more than 24`);
    });

    await t.test('a phone session by touch: to level 1, a find by a tap, a two-finger orbit; then the garden', async () => {
      const context = await browser.createBrowserContext();
      const { page, errors } = await openGame(context, emulator.url, phone);
      const client = await page.createCDPSession();
      await tapObject(page, client, 'Canvas/PlayButton');
      await waitForScene(page, 'LevelSelector');
      // The classic levels' button leads to their menu.
      await tapObject(page, client, 'ClassicButton');
      await waitForScene(page, 'Menu');
      await tapObject(page, client, 'Level1Button');
      await waitForScene(page, 'Level1');
      await frames(page, 10);
      if (shots) {
        fs.mkdirSync(shots, { recursive: true });
        await page.screenshot({ path: path.join(shots, 'phone-level1-tutorial.png') });
      }
      // The tutorial: a pan, an orbit, the zoom button twice, then its play button.
      const before = await page.evaluate(() => window.spyglass.camera());
      await gesture(page, client, [[195, 500]], [[260, 500]]);
      await gesture(page, client, [[150, 500], [240, 500]], [[230, 500], [320, 500]], 16);
      const orbited = await page.evaluate(() => window.spyglass.camera());
      const turned = Math.hypot(...orbited.forward.map((f, i) => f - before.forward[i]));
      assert.ok(turned > 0.01, `two fingers did not turn the camera (forward moved ${turned})`);
      await tapObject(page, client, 'ZoomButton');
      await frames(page, 30);
      await tapObject(page, client, 'ZoomButton');
      await frames(page, 30);
      await tapObject(page, client, 'Tutorial/PlayButton');
      await frames(page, 30);
      // A find: the object's found animation ends with it deactivated.
      await tapObject(page, client, 'Cup 1');
      await page.waitForFunction(() => { const at = window.spyglass.locate('Cup 1'); return !at || !at.active; },
        { timeout: 30000 });
      assert.strictEqual(await page.evaluate(() => window.spyglass.prefInt('TutorialCompleted', 0)), 1);
      await page.waitForFunction(() => window.spyglass.storeSyncs > 0, { timeout: 30000 });
      if (shots) await page.screenshot({ path: path.join(shots, 'phone-level1.png') });

      // The flat level: a pinch zooms, one finger pans.
      await page.goto(emulator.url + '?scene=Garden', { waitUntil: 'load' });
      await page.waitForFunction('window.spyglass && window.spyglass.framesDrawn >= 5', { timeout: 90000 });
      await waitForScene(page, 'Garden');
      await frames(page, 10);
      const flat = await page.evaluate(() => window.spyglass.camera());
      await gesture(page, client, [[170, 420], [220, 420]], [[90, 420], [300, 420]], 16);
      await frames(page, 20);
      const pinched = await page.evaluate(() => window.spyglass.camera());
      assert.notStrictEqual(pinched.orthographicSize, flat.orthographicSize, 'the pinch did not zoom');
      await gesture(page, client, [[195, 420]], [[120, 380]], 12);
      await frames(page, 20);
      const panned = await page.evaluate(() => window.spyglass.camera());
      const moved = Math.hypot(panned.position[0] - pinched.position[0], panned.position[1] - pinched.position[1]);
      assert.ok(moved > 1e-3, `one finger did not pan the picture (moved ${moved})`);
      if (shots) await page.screenshot({ path: path.join(shots, 'phone-garden.png') });
      assert.deepStrictEqual(errors, []);

      // The progress is in the browser's storage after a reload.
      await page.goto(emulator.url, { waitUntil: 'load' });
      await page.waitForFunction('window.spyglass && window.spyglass.framesDrawn >= 3', { timeout: 90000 });
      assert.strictEqual(await page.evaluate(() => window.spyglass.prefInt('TutorialCompleted', 0)), 1,
        'the tutorial\'s end was not kept across the reload');

      // A second tab on the same store does not start a second game.
      const second = await context.newPage();
      await second.goto(emulator.url, { waitUntil: 'load' });
      await second.waitForFunction(() => window.spyglass && window.spyglass.error !== '', { timeout: 30000 });
      assert.match(await second.evaluate(() => window.spyglass.error), /already running in another tab/);
      assert.strictEqual(await second.evaluate(() => window.spyglass.framesDrawn), 0);
      await context.close();
    });
  } finally {
    if (browser) await browser.close();
    emulator.child.kill('SIGTERM');
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});
