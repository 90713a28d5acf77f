#!/usr/bin/env bash
# The web build's tests, after the native build (scripts/test.sh): installs what the web build
# needs, builds it (the compiled libraries come from the cache once built), and runs tests/web
# with Node's test runner: the WebAssembly scenario runner's report of every shipped scenario
# against the native one, and the game in headless Chromium (which skips, with one line, where
# Chromium is missing, except under CI=true).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --web
bash scripts/build-web.sh
node --test tests/web/
