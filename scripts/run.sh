#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the shipped demo scenario,
# headless, with a short summary. Its report and screenshots go into the build folder unless the
# arguments name other places.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir="${SPYGLASS_BUILD_DIR:-build}"
exec "$build_dir/app/spyglass" demo --report "$build_dir/spyglass-demo-report.json" \
  --screenshots "$build_dir/spyglass-demo-screenshots" "$@"
