'use strict';
// The WebAssembly scenario runner (build-web/sim/spyglass.js under Node) gives every shipped
// scenario the report the native runner gives it. Needs the native build (build/ or
// $SPYGLASS_BUILD_DIR) and the web build (build-web/ or $SPYGLASS_WEB_OUT).
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { compareReports } = require('./compare.js');

const root = path.resolve(__dirname, '..', '..');
const nativeDir = path.resolve(root, process.env.SPYGLASS_BUILD_DIR || 'build');
const webDir = path.resolve(root, process.env.SPYGLASS_WEB_OUT || 'build-web');
const native = path.join(nativeDir, 'app', 'spyglass');
const runner = path.join(webDir, 'sim', 'spyglass.js');
const scenarioDir = path.join(root, 'content', 'scenarios');

function run(command, args) {
  return JSON.parse(execFileSync(command, args, { maxBuffer: 256 << 20, stdio: ['ignore', 'pipe', 'pipe'] }));
}

test('the comparison itself tells reports apart', () => {
  const base = { prefs: { AvailableClicks: 10, Level_1_BestTime: 12.5 }, log: ['a'], done: true };
  assert.deepStrictEqual(compareReports(base, structuredClone(base)), []);
  const cases = [
    [{ ...base, prefs: { ...base.prefs, Level_1_BestTime: 12.5 + 5e-5 } }, 0],
    [{ ...base, prefs: { ...base.prefs, Level_1_BestTime: 12.5 + 2e-4 } }, 1],
    [{ ...base, log: ['b'] }, 1],
    [{ ...base, log: ['a', 'a'] }, 1],
    [{ ...base, done: false }, 1],
    [{ prefs: base.prefs, log: base.log }, 1],
    [{ ...base, prefs: { ...base.prefs, AvailableClicks: '10' } }, 1],
  ];
  for (const [other, differences] of cases)
    assert.strictEqual(compareReports(base, other).length, differences, JSON.stringify(other));
});

const scenarios = fs.readdirSync(scenarioDir).filter((f) => f.endsWith('.json')).sort();

test('there are shipped scenarios to compare', () => {
  assert.ok(scenarios.length > 0, `no scenarios in ${scenarioDir}`);
  assert.ok(fs.existsSync(native), `no native runner at ${native} (bash scripts/build.sh)`);
  assert.ok(fs.existsSync(runner), `no WebAssembly runner at ${runner} (bash scripts/build-web.sh --sim-only)`);
});

for (const name of scenarios) {
  test(`the WebAssembly runner's report of ${name} is the native one`, () => {
    const scenario = path.join(scenarioDir, name);
    const expected = run(native, ['sim', scenario]);
    const actual = run('node', [runner, 'sim', scenario]);
    assert.deepStrictEqual(compareReports(expected, actual), []);
  });
}
