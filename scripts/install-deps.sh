#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only those that are missing. With --web also
# what the web build and its browser tests need (emscripten, chromium, the tools that unpack and
# prepare Debian source packages, the test driver's npm packages), and a deb-src entry for each
# Debian archive the machine already uses, so that `apt-get source` finds the libraries' sources.
set -euo pipefail
cd "$(dirname "$0")/.."
web=0
for arg in "$@"; do
  case "$arg" in
    --web) web=1 ;;
    *) echo "install-deps.sh: unknown argument '$arg' (expected --web)" >&2; exit 2 ;;
  esac
done

packages=(
  cmake ninja-build g++ clang-14 libclang-rt-14-dev clang-format-14 pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev libfmt-dev libhowardhinnant-date-dev
  libglm-dev libbullet-dev libstb-dev libtinygltf-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libepoxy-dev libgl1-mesa-dri libx11-dev
  libcurl4-openssl-dev libssl-dev ca-certificates libcpp-httplib-dev fonts-dejavu-core
  xvfb xauth
)
if [ "$web" = 1 ]; then
  packages+=(emscripten chromium dpkg-dev tcl)
  command -v node >/dev/null || packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_src=0
src_list=/etc/apt/sources.list.d/spyglass-deb-src.sources
if [ "$web" = 1 ] && ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
  need_src=1
fi

sudo_cmd=()
if [ ${#missing[@]} -gt 0 ] || [ "$need_src" = 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "need root (or sudo) to install: ${missing[*]} (and deb-src entries)" >&2; exit 1; }
    sudo_cmd=(sudo)
  fi
fi

if [ "$need_src" = 1 ]; then
  # The same archives, suites and components as the machine's own entries for Debian, as
  # source entries; both the one-line and the deb822 forms.
  {
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk '$1 == "deb" && /debian/ { $1 = "deb-src"; print }' "$f"
    done
  } >/tmp/spyglass-deb-src.list
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
  } >/tmp/spyglass-deb-src.sources
  [ -s /tmp/spyglass-deb-src.list ] &&
    "${sudo_cmd[@]}" cp /tmp/spyglass-deb-src.list /etc/apt/sources.list.d/spyglass-deb-src.list
  [ -s /tmp/spyglass-deb-src.sources ] && "${sudo_cmd[@]}" cp /tmp/spyglass-deb-src.sources "$src_list"
  rm -f /tmp/spyglass-deb-src.list /tmp/spyglass-deb-src.sources
fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_src" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' DevTools driver, at the version package-lock.json pins, beside the tests.
if [ "$web" = 1 ] && [ -f tests/web/package.json ] && [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
