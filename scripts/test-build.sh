#!/usr/bin/env bash
# Configures and builds the sanitizer build, build/asan, for scripts/test.sh and scripts/test-whole.sh:
#     bash scripts/test-build.sh [cmake --build arguments ...]     e.g. --target engine_tests
# AddressSanitizer and UndefinedBehaviorSanitizer at -O1, as the sanitizers advise: the checks
# stay, and the tests run several times faster than at -O0. The test programs' own files at -O0
# (KESTREL_TEST_PROGRAM_FLAGS): they drive windows and jobs through the shared support, which stays
# at -O1, and they compile in half the time. They keep AddressSanitizer (a test reading past its
# own buffer could pass on what it read) but not the undefined-behaviour checks, which watch the
# program's code and the support: at -O0 they took 6 s of a journeys unit's 21 s compile
# (AddressSanitizer 3.5 s); cold builds side by side took 14 % less time without them.
# Line tables only (-g1): sanitizer reports keep their file:line. Shared folder libraries: the
# forty test programs share one copy of the code (each carrying a static copy with full debug
# info took more disk than a build machine may have). The build users get is tested by scripts/test-release.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build/asan"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON \
  -DKESTREL_SHARED_LIBRARIES=ON -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DKESTREL_TEST_PROGRAM_FLAGS="-O0 -fno-sanitize=undefined" >/dev/null
cmake --build "$build" "$@"
