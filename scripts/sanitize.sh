#!/usr/bin/env bash
# Logic tests (ctest labels "logic_<subsystem>": the tests/<subsystem>/ folders of logic
# and tests/platform) under AddressSanitizer and UBSan, in the build the fuzz targets use
# (scripts/lib/sanitizer_build.sh: clang, the libraries compiled once for both); then the
# tests of the program's end (tests/app: "ProgramEnd.*", "UnsavedRowsAtTheEnd.*",
# "RecoveryNote.*", "RunEnd.*"), whose children end as the program ends (SIGTERM, the display
# killed, exit(), a run still working) and so must read nothing destroyed: for them the whole program is built there too.
#   scripts/sanitize.sh                  the subsystems that read outside input and the
#                                        program's end (what scripts/test.sh runs, to keep
#                                        CI within its time)
#   SANITIZE_SUBSYSTEMS=all scripts/sanitize.sh        every logic test folder
#   SANITIZE_SUBSYSTEMS="review samples" scripts/sanitize.sh   chosen folders
#   SANITIZE_PROGRAM_END=0 scripts/sanitize.sh         the logic tests alone
#   scripts/sanitize.sh -R XlsxHostile   further arguments go to ctest's run of the logic tests
# SANITIZE_JOBS sets how many tests run at once (all cores by default).
# Every finding aborts its test (no recovery), so the run fails on it. The other window
# tests (label "window") run in the hardened build only.
set -euo pipefail
cd "$(dirname "$0")/.."
# the workbook and package readers, the server's replies, the library's downloads and imports
SUBSYSTEMS=${SANITIZE_SUBSYSTEMS:-platform workbook generation library}
source scripts/lib/sanitizer_build.sh
configure_sanitizer_build
targets=()
if [ "$SUBSYSTEMS" = all ]; then
  targets+=(logic_tests)
  labels='^logic_'
else
  for s in $SUBSYSTEMS; do targets+=("test_$s"); done
  labels="^logic_(${SUBSYSTEMS// /|})\$"
fi
PROGRAM_END=${SANITIZE_PROGRAM_END:-1}
[ "$PROGRAM_END" = 0 ] || targets+=(test_app)
cmake --build "$SANITIZER_BUILD_DIR" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
# leaks count too, but for what the system's libraries keep for the life of the process
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=${SANITIZE_JOBS:-$(nproc)}
ctest --test-dir "$SANITIZER_BUILD_DIR" -L "$labels" -j "$jobs" --output-on-failure --timeout 600 "$@"
if [ "$PROGRAM_END" != 0 ]; then
  ctest --test-dir "$SANITIZER_BUILD_DIR" -R '^(ProgramEnd|UnsavedRowsAtTheEnd|RecoveryNote|RunEnd)\.' -j "$jobs" --output-on-failure --timeout 600
fi
