'use strict';
// Starting the page's server and the browser, for the browser tests and the benchmarks.
const path = require('node:path');
const net = require('node:net');
const { spawn } = require('node:child_process');

const root = path.resolve(__dirname, '..', '..');
const nativeDir = path.resolve(root, process.env.SPYGLASS_BUILD_DIR || 'build');
const webDir = path.resolve(root, process.env.SPYGLASS_WEB_OUT || 'build-web');
const native = path.join(nativeDir, 'app', 'spyglass');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/// The emulator serving the web build; resolves once it prints its certificate's key hash.
async function startEmulator(scratch) {
  const port = await freePort();
  const child = spawn(native, ['cloud-emulator', '--port', String(port), '--dir', path.join(scratch, 'emulator'),
    '--web', webDir], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const hash = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the emulator did not start: ${output}`)), 20000);
    const look = (chunk) => {
      output += chunk;
      const m = output.match(/--ignore-certificate-errors-spki-list=(\S+)/);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.once('exit', (code) => reject(new Error(`the emulator ended with ${code}: ${output}`)));
  });
  return { child, url: `https://127.0.0.1:${port}/`, hash };
}

async function launch(scratch, hash) {
  const puppeteer = require('puppeteer-core');
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--ignore-certificate-errors-spki-list=${hash}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: path.join(scratch, 'profile'),
    args, protocolTimeout: 120000 });
}

module.exports = { root, nativeDir, webDir, native, chromium, freePort, startEmulator, launch };
