#!/usr/bin/env bash
# Builds and runs the .docx benchmark: our layer and python-docx build and save the same
# document in one run; prints both and the speedup.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --target docx_bench
"$BUILD_DIR/bin/docx_bench" "$@"
