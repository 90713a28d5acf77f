#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the shipped demo scenario,
# headless, with a short summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir="${SPYGLASS_BUILD_DIR:-build}"
exec "$build_dir/app/spyglass" demo "$@"
