#!/usr/bin/env bash
# Regenerates everything the art pipeline makes (content/art/): the props and their catalogue,
# the surface pictures, and the flat levels' pictures with their findables. Installs Blender and
# numpy first when they are missing (the game's build never needs them: what this writes is
# committed). Every script uses fixed seeds, so a run on the same Blender gives the same files.
#
#   bash tools/art/build.sh            everything
#   bash tools/art/build.sh props      the props only (props.py; add --only NAME ... for some)
#   bash tools/art/build.sh surfaces   the surface pictures only
#   bash tools/art/build.sh flat       the flat levels' pictures only
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(blender python3-numpy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

what="${1:-all}"
[ $# -gt 0 ] && shift
run() {
  local script="$1"
  shift
  echo "== tools/art/$script $*"
  local log
  log="$(mktemp)"
  # --factory-startup: the user's own Blender settings and add-ons play no part;
  # --python-exit-code: a script that raises fails the run (Blender would go on and exit 0).
  if ! blender -b --factory-startup --python-exit-code 1 --python "tools/art/$script" -- "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "tools/art/$script failed" >&2
    exit 1
  fi
  grep -E '^(props|surfaces|flat)\.py:' "$log" || true
  rm -f "$log"
}
case "$what" in
  all) run props.py; run surfaces.py; run flat.py ;;
  props) run props.py "$@" ;;
  surfaces) run surfaces.py "$@" ;;
  flat) run flat.py "$@" ;;
  *) echo "tools/art/build.sh: no part \"$what\" (all, props, surfaces, flat)" >&2; exit 2 ;;
esac
echo "Now run: python3 tools/make_content.py"
