#!/usr/bin/env bash
# Installs what is missing, builds what the game needs (the spyglass command and its content; no
# test or benchmark: scripts/test.sh builds those), and runs the main job: the shipped demo
# scenario, headless, with a short summary. Its report and screenshots go into the build folder
# unless the arguments name other places. With --web: builds the web build too and serves it
# with the local cloud emulator over HTTPS (the address, the certificate file to trust and
# Chromium's key hash for it are printed) until stopped with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
# The ninja targets of a run; scripts/check-run-targets.sh (a test) checks that they build no test.
run_targets="spyglass"
bash scripts/install-deps.sh
SPYGLASS_TARGETS="$run_targets" bash scripts/build.sh
build_dir="${SPYGLASS_BUILD_DIR:-build}"
if [ "${1:-}" = "--web" ]; then
  shift
  bash scripts/build-web.sh
  web_dir="${SPYGLASS_WEB_OUT:-build-web}"
  echo "Open https://127.0.0.1:9443/ in a browser that trusts the certificate printed below."
  exec "$build_dir/app/spyglass" cloud-emulator --web "$web_dir" "$@"
fi
exec "$build_dir/app/spyglass" demo --report "$build_dir/spyglass-demo-report.json" \
  --screenshots "$build_dir/spyglass-demo-screenshots" "$@"
