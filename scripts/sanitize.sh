#!/usr/bin/env bash
# The logic tests (ctest label "logic": every tests/<subsystem>/ folder of logic and
# tests/platform) under AddressSanitizer and UBSan, in the build the fuzz targets use
# (scripts/lib/sanitizer_build.sh: clang, the libraries compiled once for both).
#   scripts/sanitize.sh               build and run them all (what scripts/test.sh runs)
#   scripts/sanitize.sh -R XlsxHostile   further arguments go to ctest
# SANITIZE_JOBS sets how many tests run at once (all cores by default).
# Every finding aborts its test (no recovery), so the run fails on it. The window tests
# (label "window") run in the hardened build only.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/sanitizer_build.sh
configure_sanitizer_build
cmake --build "$SANITIZER_BUILD_DIR" --target logic_tests

export QT_QPA_PLATFORM=offscreen
# leaks count too, but for what the system's libraries keep for the life of the process
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$SANITIZER_BUILD_DIR" -L logic -j "${SANITIZE_JOBS:-$(nproc)}" --output-on-failure --timeout 600 "$@"
