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
# A freed block waits in the sanitizer's quarantine until 64 MB more have been freed, not 256: a
# use after free is reported while its block has not been handed out again (a freed 1080p picture
# past some eight more freed, where 16 MB lost it after two), and the tests, which free pictures
# by the megabyte, reuse memory instead of faulting in fresh pages for every block (256 MB cost a
# seventh of the tests' time on two cores; 64 MB ran beside 16 MB in the same time,
# tests/README.md).
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# One job more than processors: tests spend part of their time waiting on the ffmpeg and ffprobe
# they start and on windows settling, and with a job a processor two cores stood idle 19 % of
# the time.
jobs="$(( $(nproc) + 1 ))"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
"$here/scripts/test-release.sh" "$@"
