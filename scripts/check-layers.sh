#!/usr/bin/env bash
# Fails when a file includes a layer above its own: the engine never includes game or app code,
# the game never includes app code or a back end, and only the SDL/OpenGL back ends (and app/)
# include SDL or OpenGL headers. The test suite runs it.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
check() {
  local what="$1" pattern="$2"; shift 2
  local found
  found=$(grep -rnE "$pattern" "$@" --include='*.h' --include='*.cpp' 2>/dev/null)
  if [ -n "$found" ]; then
    echo "$what:"
    echo "$found"
    status=1
  fi
}
check "engine files that include game or app code" '#include "(game|app)/' engine
check "game files that include app code or a back end" '#include "(app/|engine/backends/)' game
check "engine files outside the SDL back ends that include SDL or OpenGL" \
  '#include [<"](SDL[^>"]*|epoxy/[^>"]*|GL/[^>"]*)[>"]' \
  engine/core engine/content engine/spatial engine/input engine/ui engine/animation engine/audio engine/render \
  engine/services engine/backends/headless game
exit $status
