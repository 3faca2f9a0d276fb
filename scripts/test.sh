#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
BUILD_DIR=${BUILD_DIR:-build}
# let ccache reuse objects built from another checkout of the same sources
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" -j "$(nproc)" --output-on-failure --timeout 600
# the fuzz targets over their seed corpora plus 20 s each (clang only)
if command -v clang++ >/dev/null; then
  ./scripts/fuzz.sh 20
else
  echo "test: clang++ missing, fuzz targets not run"
fi
