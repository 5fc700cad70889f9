#!/usr/bin/env bash
# Runs every test program whole, in one process, in shuffled order, twice:
#     bash scripts/test-whole.sh [gtest arguments ...]     e.g. --gtest_random_seed=1234
# ctest starts a process per test, which hides a test that leaves the environment, the settings
# or the working folder changed for the tests after it; here every test shares its program's
# process with the others. Builds as scripts/test.sh does (same folder, same options), runs
# the programs side by side (JOBS=n, default the processor count), keeps each program's output
# in build/asan/whole/<program>.log and names the programs that failed. Each log's first lines
# give the shuffle's seed: rerun one order with --gtest_random_seed=<seed>.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build/asan"
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  "$here/scripts/install-deps.sh"
  "$here/scripts/test-build.sh"
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:quarantine_size_mb=16"  # as scripts/test.sh
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
logs="$build/whole"
mkdir -p "$logs"

# Each program once, with the environment and working folder ctest gives its tests.
programs="$logs/programs.tsv"
ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, os, sys
seen = set()
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if not command or command[0] in seen:
        continue
    seen.add(command[0])
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = [e for e in props.get("ENVIRONMENT", []) if not e.startswith("GTEST_")]
    print("\t".join([command[0], props.get("WORKING_DIRECTORY", os.path.dirname(command[0])), ";".join(env)]))
' >"$programs"

run_program() {
  local exe="$1" folder="$2" env="$3" name
  name="$(basename "$exe")"
  shift 3
  local -a assignments=()
  [ -n "$env" ] && IFS=';' read -r -a assignments <<<"$env"
  if (cd "$folder" && env "${assignments[@]}" "$exe" --gtest_shuffle --gtest_repeat=2 "$@") >"$logs/$name.log" 2>&1; then
    echo "passed  $name"
  else
    echo "FAILED  $name   (see $logs/$name.log)"
  fi
}
export -f run_program
export logs
jobs="${JOBS:-$(nproc)}"
results="$logs/results.txt"
tr '\n' '\0' <"$programs" | xargs -0 -P "$jobs" -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r exe folder env <<<"$1"; shift; run_program "$exe" "$folder" "$env" "$@"' _ {} "$@" | tee "$results"
if grep -q '^FAILED' "$results"; then
  echo "$(grep -c '^FAILED' "$results") of $(wc -l <"$results") programs failed whole and shuffled" >&2
  exit 1
fi
echo "all $(wc -l <"$results") programs passed whole and shuffled, twice"
