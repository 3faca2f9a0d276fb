#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless:
#  1. the hardened build (cmake/Hardening.cmake: warnings as errors, _FORTIFY_SOURCE=3,
#     _GLIBCXX_ASSERTIONS) and the whole suite in it, window tests included;
#  2. the logic tests, and the tests of the program's end (the whole program built for
#     them), under AddressSanitizer and UBSan (scripts/sanitize.sh);
#  3. the fuzz targets over their seed corpora plus 20 s each (scripts/fuzz.sh).
# Steps 2 and 3 share one clang build; without clang they are left out, said so.
# TOLVEX_DEBUG_INFO=none (what CI sets) builds step 1 without debug information.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
BUILD_DIR=${BUILD_DIR:-build}
# let ccache reuse objects built from another checkout of the same sources
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
stage() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "test: $name took $((SECONDS - start)) s"
}
flags=()
if [ "${TOLVEX_DEBUG_INFO:-}" = none ]; then
  flags=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
fi
hardened_build() {
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_HARDENED=ON "${flags[@]}"
  cmake --build "$BUILD_DIR"
}
stage "the hardened build" hardened_build
export QT_QPA_PLATFORM=offscreen
stage "the suite" ctest --test-dir "$BUILD_DIR" -j "$(nproc)" --output-on-failure --timeout 600
if command -v clang++ >/dev/null; then
  stage "the logic tests and the program's end under ASan and UBSan" ./scripts/sanitize.sh
  stage "the fuzz targets" ./scripts/fuzz.sh 20
else
  echo "test: clang++ missing, the sanitizer run and the fuzz targets left out"
fi
