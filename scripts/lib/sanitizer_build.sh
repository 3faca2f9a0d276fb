# Sourced by scripts/fuzz.sh and scripts/sanitize.sh: the one sanitizer build they share
# (clang, AddressSanitizer + UBSan, the libraries instrumented for libFuzzer), so the
# libraries are compiled once for the fuzz targets and the logic tests. Optimised as the
# usual fuzzing builds are (-O1, line tables only): a fifth less compile time than -O2 -g,
# and findings still name file and line.
SANITIZER_BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

configure_sanitizer_build() {
  if ! command -v clang++ >/dev/null; then
    echo "sanitizer build: clang++ is missing (scripts/setup-debian.sh installs it)" >&2
    return 1
  fi
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  CC=clang CXX=clang++ cmake -S . -B "$SANITIZER_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
    -DTOLVEX_FUZZ=ON -DTOLVEX_BUILD_TESTS=ON -DTOLVEX_BUILD_BENCHMARKS=OFF >/dev/null
}
