#!/usr/bin/env bash
# Installs what is missing, builds everything (the game, the tests, the benchmarks), and runs
# every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
SPYGLASS_TARGETS= bash scripts/build.sh "$@"
build_dir="${SPYGLASS_BUILD_DIR:-build}"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
