'use strict';
// The web build's figures, each beside the native one from the same run (the machine is shared
// and noisy): page load to the first drawn frame in headless Chromium; a frame of level 1 at
// 1280x720 in Chromium's software WebGL against the native build's on Mesa's software renderer
// (bench/ BM_ShippedLevelFrame720p); the search frame benchmark under Node against native; and
// the download (gzip -9 of every file of the page). Run by hand after scripts/build-web.sh --bench:
//   node tests/web/bench.js
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const { root, nativeDir, webDir, startEmulator, launch } = require('./harness.js');

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

function benchmarkJson(command, args) {
  const out = execFileSync(command, [...args, '--benchmark_format=json'], { maxBuffer: 64 << 20,
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen' } });
  return JSON.parse(out).benchmarks;
}

async function main() {
  const figures = {};
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'spyglass-web-bench-'));
  const emulator = await startEmulator(scratch);
  const browser = await launch(scratch, emulator.hash);
  try {
    const loads = [];
    for (let i = 0; i < 5; ++i) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.goto(emulator.url, { waitUntil: 'load' });
      await page.waitForFunction('window.spyglass && window.spyglass.firstFrameMs > 0', { timeout: 90000 });
      loads.push(await page.evaluate(() => window.spyglass.firstFrameMs));
      await context.close();
    }
    figures.firstFrameMs = { median: median(loads), runs: loads };

    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(emulator.url + '?scene=Level1', { waitUntil: 'load' });
    await page.waitForFunction('window.spyglass && window.spyglass.framesDrawn > 60', { timeout: 90000 });
    const perFrame = await page.evaluate(() => new Promise((resolve) => {
      const start = performance.now(), first = window.spyglass.framesDrawn;
      setTimeout(() => resolve((performance.now() - start) / (window.spyglass.framesDrawn - first)), 5000);
    }));
    figures.level1FrameMs = { chromiumSoftwareWebGL: perFrame };
    await context.close();
  } finally {
    await browser.close();
    emulator.child.kill('SIGTERM');
  }
  const nativeBench = path.join(nativeDir, 'bench', 'spyglass_bench');
  const shipped = benchmarkJson(nativeBench, ['--benchmark_filter=BM_ShippedLevelFrame720p$']);
  figures.level1FrameMs.native = shipped[0].real_time;
  figures.level1FrameMs.ratio = figures.level1FrameMs.chromiumSoftwareWebGL / figures.level1FrameMs.native;

  const wasmBench = path.join(root, process.env.SPYGLASS_WEB_WORK || 'build-web-work', 'bench', 'spyglass_bench.js');
  const filter = '--benchmark_filter=BM_SearchControllerFrame$';
  const searchNative = benchmarkJson(nativeBench, [filter])[0];
  const searchWasm = benchmarkJson('node', [wasmBench, filter])[0];
  figures.searchFrameNs = { native: searchNative.real_time, wasmUnderNode: searchWasm.real_time,
    ratio: searchWasm.real_time / searchNative.real_time };

  let page = 0, all = 0;
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) { walk(file); continue; }
      const size = zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
      all += size;
      if (!path.relative(webDir, file).startsWith('sim' + path.sep)) page += size;
    }
  };
  walk(webDir);
  figures.downloadGzipBytes = { page, everything: all };
  fs.rmSync(scratch, { recursive: true, force: true });
  console.log(JSON.stringify(figures, null, 2));
}

main().catch((e) => { console.error(e); process.exit(1); });
