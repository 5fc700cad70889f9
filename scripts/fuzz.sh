#!/usr/bin/env bash
# Fuzzes one reader (or all) with libFuzzer for a number of seconds, under AddressSanitizer and
# UndefinedBehaviorSanitizer (line tables only, as in the sanitizer build: reports keep their
# file:line, and the readers compile quicker):
#     bash scripts/fuzz.sh probe|subtitle|ini|strings|all SECONDS
# Needs clang and libclang-rt-14-dev (in deps/debian-packages.txt). A crash or hang leaves its
# input in build/fuzz/artifacts/; put it under fuzz/regressions/<target>/ with the fix.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="${1:?usage: fuzz.sh probe|subtitle|ini|strings|all SECONDS}"
seconds="${2:?usage: fuzz.sh TARGET SECONDS}"
targets=(probe subtitle ini strings)
[ "$target" = all ] || targets=("$target")
build="$here/build/fuzz"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKESTREL_SANITIZE=ON -DKESTREL_FUZZ=ON -DKESTREL_TESTS=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"
[ -d "$build/seeds/probe" ] || bash "$here/fuzz/make_seeds.sh" "$build/seeds"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/artifacts"
# The readers are fuzzed side by side, as many at once as there are processors; each keeps its
# own log in build/fuzz/<target>.log, printed when it ends, and any failure fails the run.
fuzz_one() {
  local t="$1"
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "$build/seeds/$t" >"$build/$t.log" 2>&1
}
slots="$(nproc)"
declare -A target_of=()
failed=()
reap_one() {
  local pid="" status=0 t
  wait -n -p pid || status=$?
  t="${target_of[$pid]}"
  unset "target_of[$pid]"
  tail -n 12 "$build/$t.log"
  if [ "$status" -eq 0 ]; then echo "fuzzed $t for ${seconds}s: no fault"; else failed+=("$t"); fi
}
for t in "${targets[@]}"; do
  while [ "${#target_of[@]}" -ge "$slots" ]; do reap_one; done
  echo "fuzzing $t for ${seconds}s"
  fuzz_one "$t" &
  target_of[$!]="$t"
done
while [ "${#target_of[@]}" -gt 0 ]; do reap_one; done
if [ "${#failed[@]}" -gt 0 ]; then
  for t in "${failed[@]}"; do echo "FAULT in $t (log: $build/$t.log; input in $build/artifacts/)" >&2; cat "$build/$t.log" >&2; done
  exit 1
fi
