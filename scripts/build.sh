#!/usr/bin/env bash
# Configures and builds into build/ (or $SPYGLASS_BUILD_DIR). Extra arguments go to cmake.
# $SPYGLASS_TARGETS names the ninja targets to build (default: all of them).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SPYGLASS_BUILD_DIR:-build}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$build_dir" -G Ninja -DSPYGLASS_WERROR="$werror" "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are a list of words
ninja -C "$build_dir" ${SPYGLASS_JOBS:+-j "$SPYGLASS_JOBS"} ${SPYGLASS_TARGETS:-}
