#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build (configured with clang and -DSPYGLASS_FUZZ=ON) one
# after another for a bounded time, seeded with its corpus and the shipped content, and fails on
# any finding: a crash, undefined behaviour, a leak, an input that hangs or runs out of memory.
# See docs/fuzzing.md.
#
#   SPYGLASS_BUILD_DIR      the fuzz build (default build-asan)
#   SPYGLASS_FUZZ_SECONDS   seconds for all targets together, shared evenly (default 240)
#   SPYGLASS_FUZZ_TARGETS   names of the targets to run (default: every one built)
#   SPYGLASS_FUZZ_KEEP=1    go on from the corpus earlier runs grew, instead of the seeds alone
# Further arguments go to every target (libFuzzer flags such as -fork=4 or -only_ascii=1).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${SPYGLASS_BUILD_DIR:-build-asan}"
total="${SPYGLASS_FUZZ_SECONDS:-240}"

if [ -n "${SPYGLASS_FUZZ_TARGETS:-}" ]; then
  read -r -a names <<<"$SPYGLASS_FUZZ_TARGETS"
  targets=()
  for n in "${names[@]}"; do targets+=("$build_dir/fuzz/$n"); done
else
  mapfile -t targets < <(find "$build_dir/fuzz" -maxdepth 1 -type f -name '*Fuzz' -perm -u+x 2>/dev/null | sort)
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets in $build_dir/fuzz (configure with clang and -DSPYGLASS_FUZZ=ON)" >&2
  exit 2
fi
per=$((total / ${#targets[@]}))
[ "$per" -ge 1 ] || per=1

# The seed folder of a target: fuzz/corpus/<its name in lower case, without "Fuzz">.
corpus_name() {
  case "$1" in
    PreferencesStoreFuzz) echo prefs ;;
    *) local n="${1%Fuzz}"; echo "${n,,}" ;;
  esac
}
# Folders of the tree that seed a target too, read but never written.
extra_seeds() {
  case "$1" in
    content) echo content/scenes content/Data content/Settings content/materials content/anim tests/fixtures/search/scenes ;;
    scenario) echo content/scenarios ;;
  esac
}

# libFuzzer grows the first corpus folder it is given: that one is in the build tree, so the
# checked-in seeds stay as they are. It starts empty unless asked to keep it: every input of the
# corpus runs once before fuzzing starts, and a grown corpus alone can take longer than the time
# a bounded run has.
work="$build_dir/fuzz/corpus"
findings="$build_dir/fuzz/findings"
logs="$build_dir/fuzz/logs"
mkdir -p "$work" "$findings" "$logs"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  if [ ! -x "$target" ]; then
    echo "fuzz.sh: $target is not built" >&2
    failed+=("$name")
    continue
  fi
  corpus=$(corpus_name "$name")
  dirs=("$work/$corpus")
  [ -d "fuzz/corpus/$corpus" ] && dirs+=("fuzz/corpus/$corpus")
  for d in $(extra_seeds "$corpus"); do dirs+=("$d"); done
  [ "${SPYGLASS_FUZZ_KEEP:-}" = "1" ] || rm -rf "${dirs[0]}"
  mkdir -p "${dirs[0]}" "$findings/$name"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  echo "== $name: ${per}s, seeds ${dirs[*]:1}"
  start=$SECONDS
  if "$target" -max_total_time="$per" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$name/" "${dict[@]}" "$@" "${dirs[@]}" >"$logs/$name.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$logs/$name.log" | tail -2 | sed 's/^/   /'
    echo "   no findings in $((SECONDS - start))s"
  else
    echo "   FINDING (log: $logs/$name.log, input: $findings/$name/):"
    grep -E '^==[0-9]+==ERROR|runtime error|^SUMMARY|ALARM|out-of-memory|Test unit written' "$logs/$name.log" | head -8 | sed 's/^/   /'
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in ${failed[*]}; reproduce with <target> <input file>" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
