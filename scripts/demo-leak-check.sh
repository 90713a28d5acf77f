#!/usr/bin/env bash
# Plays the shipped demo headless with its offscreen screenshots in the sanitizer build, under
# LeakSanitizer, and fails on any leak of the project's own. See docs/fuzzing.md.
#
# SDL unloads Mesa's software GL driver before the leak report, so what the driver still held
# would be reported from "<unknown module>", which no suppression can name. Loading the driver
# for the whole run keeps it mapped: its memory stays reachable from its own data, and anything
# a driver library does leak carries the library's name for scripts/lsan-driver.supp.
#   SPYGLASS_BUILD_DIR   the sanitizer build (default build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SPYGLASS_BUILD_DIR:-build-asan}"
out="$build_dir/demo-leak-check"
rm -rf "$out"
mkdir -p "$out"
driver=$(find /usr/lib /usr/lib64 -path '*/dri/swrast_dri.so' 2>/dev/null | head -1 || true)
[ -n "$driver" ] || echo "demo-leak-check.sh: Mesa's swrast_dri.so not found; running without it preloaded" >&2
export LD_PRELOAD="${driver}${LD_PRELOAD:+:$LD_PRELOAD}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-driver.supp:print_suppressions=1${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
"$build_dir/app/spyglass" demo --headless --screenshots "$out/screenshots" --report "$out/report.json"
shots=$(find "$out/screenshots" -name '*.png' | wc -l)
echo "demo-leak-check.sh: demo exited 0 under LeakSanitizer, $shots screenshots in $out/screenshots"
