'use strict';
// Compares two scenario reports as the web build promises: the same keys and array lengths,
// strings and booleans equal, numbers within 1e-4. Returns the differences, each naming its
// place in the report ("report.prefs.AvailableClicks: 10 vs 9").

const kTolerance = 1e-4;

function describe(value) {
  const text = JSON.stringify(value);
  return text.length > 80 ? text.slice(0, 77) + '...' : text;
}

function compareReports(a, b, where = 'report', out = []) {
  if (out.length >= 20) return out;
  if (typeof a === 'number' && typeof b === 'number') {
    if (!(Math.abs(a - b) <= kTolerance)) out.push(`${where}: ${a} vs ${b}`);
    return out;
  }
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') {
    if (a !== b) out.push(`${where}: ${describe(a)} vs ${describe(b)}`);
    return out;
  }
  if (Array.isArray(a) !== Array.isArray(b)) {
    out.push(`${where}: ${describe(a)} vs ${describe(b)}`);
    return out;
  }
  if (Array.isArray(a)) {
    if (a.length !== b.length) out.push(`${where}: ${a.length} entries vs ${b.length}`);
    for (let i = 0; i < Math.min(a.length, b.length); ++i) compareReports(a[i], b[i], `${where}[${i}]`, out);
    return out;
  }
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    if (!(key in a)) out.push(`${where}.${key}: missing vs ${describe(b[key])}`);
    else if (!(key in b)) out.push(`${where}.${key}: ${describe(a[key])} vs missing`);
    else compareReports(a[key], b[key], `${where}.${key}`, out);
  }
  return out;
}

module.exports = { compareReports, kTolerance };
