#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each over its seed corpus
# (tests/fuzz/corpus/<target>) and then for SECONDS_EACH more seconds of fuzzing.
#   scripts/fuzz.sh              20 s each (what scripts/test.sh runs)
#   scripts/fuzz.sh 3600         an hour each, the targets in parallel
#   scripts/fuzz.sh 600 fuzz_json_store   one target
# A failing input is written to build-fuzz/findings/<target>/; the script then fails.
# FUZZ_KEEP_GOING=1 fuzzes on past findings (libFuzzer's fork mode) and collects them all.
# Keep such an input as a regression seed: copy it to tests/fuzz/corpus/<target>/regress-<name>.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-20}
shift || true
source scripts/lib/sanitizer_build.sh
BUILD_DIR=$SANITIZER_BUILD_DIR
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  # every target of tests/fuzz/CMakeLists.txt
  mapfile -t TARGETS < <(sed -n 's/^ *"\(fuzz_[a-z_]*\):.*/\1/p' tests/fuzz/CMakeLists.txt)
fi

configure_sanitizer_build
cmake --build "$BUILD_DIR" --target fuzz_targets

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
run_one() {
  local t=$1
  local work="$BUILD_DIR/corpus/$t" findings="$BUILD_DIR/findings/$t"
  rm -rf "$findings"  # this run's findings only
  mkdir -p "$work" "$findings"
  local keep=()
  [ "${FUZZ_KEEP_GOING:-0}" = 1 ] && keep=(-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1)
  local dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  # new inputs go to the work folder, never into the repository's seeds
  "$BUILD_DIR/fuzz/$t" "$work" "tests/fuzz/corpus/$t" "${dict[@]}" "${keep[@]}" \
    -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=3072 -malloc_limit_mb=1024 \
    -max_len=200000 -artifact_prefix="$findings/" -print_final_stats=1 \
    >"$BUILD_DIR/findings/$t.log" 2>&1
}
status=0
pids=()
for t in "${TARGETS[@]}"; do
  run_one "$t" &
  pids+=($!)
done
for i in "${!TARGETS[@]}"; do
  t=${TARGETS[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  # the fork mode goes on past a finding and ends well: its findings folder tells
  found=$(find "$BUILD_DIR/findings/$t" -type f ! -name 'slow-unit-*' 2>/dev/null | head -1)
  if [ "$rc" -eq 0 ] && [ -z "$found" ]; then
    # the run count: the final stats line, or in the fork mode the last progress line
    runs=$(grep -E '^stat::number_of_executed_units' "$BUILD_DIR/findings/$t.log" | awk '{print $2}' | tail -1 || true)
    [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$BUILD_DIR/findings/$t.log" | tail -1 | tr -d '#' || true)
    echo "fuzz: $t: ${runs:-?} runs, nothing found"
  else
    status=1
    echo "fuzz: $t FAILED; see $BUILD_DIR/findings/$t.log" >&2
    grep -E 'ERROR|runtime error|Test unit written' "$BUILD_DIR/findings/$t.log" | head -5 >&2 || true
  fi
done
exit $status
