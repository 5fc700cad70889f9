#!/usr/bin/env bash
# Builds the program as users get it (Release: -O3 -DNDEBUG, static libraries, no sanitizers) in
# build/rel and runs the test programs that judge what the engines write (KESTREL_RELEASE_TEST_PROGRAMS
# in cmake/Kestrel.cmake) against it:
#     bash scripts/test-release.sh [ctest arguments ...]
# An uninitialised value or undefined behaviour can change an output only in the optimised build,
# and the sanitizers change the code and the memory layout such a fault depends on. The tests' own code
# is compiled at -O1 (KESTREL_TEST_CODE_FLAGS): it is not what users run, and at -O3 it took twice
# the time to compile; the test programs' own files at -O0 (KESTREL_TEST_PROGRAM_FLAGS), as in the
# sanitizer build: they drive the engines through the shared support, which keeps -O1 (the
# oracle's per-pixel figures -O2). tests/README.md, "The build users get", says more.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build/rel"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_TEST_CODE_FLAGS=-O1 \
  -DKESTREL_TEST_PROGRAM_FLAGS=-O0 >/dev/null
cmake --build "$build" --target release_tests
export QT_QPA_PLATFORM=offscreen
# The fixtures the sanitizer build's run made (recipe_cache.h), and its oracle's answers about
# files of the same content: the media are made once, and an output byte for byte the same as the
# sanitizer build's is judged as it was; one that differs is judged afresh.
export KESTREL_FIXTURE_CACHE="${KESTREL_FIXTURE_CACHE:-$here/build/asan/test-fixtures}"
jobs="$(( $(nproc) + 1 ))"
ctest --test-dir "$build" --output-on-failure -j "$jobs" -L release "$@"
