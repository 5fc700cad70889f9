#!/usr/bin/env bash
# Installs what is missing, builds every target with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test on Qt's offscreen platform; then runs the tests of what the engines write
# against the program as users get it (scripts/test-release.sh: Release, no sanitizers).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build/asan"
"$here/scripts/test-build.sh"
export QT_QPA_PLATFORM=offscreen
# A freed block waits in the sanitizer's quarantine until 16 MB more have been freed, not 256: a
# use after free is still caught while its block has not been handed out again, and the tests,
# which free pictures by the megabyte, reuse memory instead of faulting in fresh pages for every
# block (a seventh of the tests' time on two cores). 64 MB, which reports such a use of a freed
# 1080p picture some eight pictures later where 16 MB does two, took 17 % more processor time
# beside it (tests/README.md), more than the two-core run's margin under an hour.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:quarantine_size_mb=16"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# One job more than processors: tests spend part of their time waiting on the ffmpeg and ffprobe
# they start and on windows settling, and with a job a processor two cores stood idle 19 % of
# the time.
jobs="$(( $(nproc) + 1 ))"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
"$here/scripts/test-release.sh" "$@"
