#!/usr/bin/env bash
# Checks that the ninja targets scripts/run.sh builds need no test, benchmark or fuzz target: a
# first run builds only the game. Takes the build folder (a Ninja build); exit status 1 names
# the first few files of tests/, bench/ or fuzz/ that the targets would build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:?usage: check-run-targets.sh BUILD_DIR}"
targets=$(sed -n 's/^run_targets="\(.*\)"$/\1/p' scripts/run.sh)
if [ -z "$targets" ]; then
  echo "scripts/run.sh names no run_targets" >&2
  exit 1
fi
# shellcheck disable=SC2086 # the targets are a list of words
inputs=$(ninja -C "$build_dir" -t inputs $targets)
source_dir=$(pwd)
build_abs=$(cd "$build_dir" && pwd)
# Paths relative to the source or build folder (whatever folder the checkout itself is in), then
# the test and benchmark folders of either, and the test and benchmark libraries.
found=$(printf '%s\n' "$inputs" | sed -e "s#^${build_abs}/##" -e "s#^${source_dir}/##" |
  grep -E "^(\.\./)*(tests|bench|fuzz)/|/lib(gtest|gmock|benchmark)[^/]*$" || true)
if [ -n "$found" ]; then
  echo "scripts/run.sh builds $targets, which need files of the tests or benchmarks:" >&2
  printf '%s\n' "$found" | head -5 >&2
  exit 1
fi
echo "scripts/run.sh builds $targets: $(printf '%s\n' "$inputs" | wc -l) inputs, no test or benchmark"
