#!/usr/bin/env bash
# Side-by-side comparison of our figures with their anchors, measured in one run on this
# machine (ratios, since absolute times are noisy here). Builds what it needs, generates
# its inputs in a temporary folder and prints one table:
#
#   | measure | ours | anchor, same run | ratio | aim |
#
#   bash bench/compare.sh                 every section
#   bash bench/compare.sh xlsx nlp        the named sections only
#   COMPARE_RUNS=9 bash bench/compare.sh  more runs of each whole process (5 unless given)
#   ANCHOR_BUILD=../other/build bash bench/compare.sh backup
#                                         the backups' row, and the run and the review step
#                                         beside another commit's build (same flags)
#
# A section is bench/compare_<name>.py, run by Debian's python3 with the build folder and a
# scratch folder as arguments; its first line names the build targets it needs
# ("# targets: a b"); it prints rows of the table through compare_common.row. Whole-process
# rows give the process-start floor (a program linking the same Qt modules that returns at
# once) beside their anchor. To add rows, add a script and its name to SECTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
SECTIONS=(run backup held startup make_questions xlsx tools docx nlp)
if [ $# -gt 0 ]; then SECTIONS=("$@"); fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
if [ "${COMPARE_NO_BUILD:-0}" != 1 ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  targets=()
  for s in "${SECTIONS[@]}"; do
    read -r -a t <<<"$(sed -n '1s/^# targets: //p' "bench/compare_$s.py")"
    targets+=("${t[@]}")
  done
  cmake --build "$BUILD_DIR" -j3 --target "${targets[@]}" >/dev/null
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "| measure | ours | anchor, same run | ratio | aim |"
echo "|---|---|---|---|---|"
for s in "${SECTIONS[@]}"; do
  mkdir -p "$scratch/$s"
  /usr/bin/python3 "bench/compare_$s.py" "$BUILD_DIR" "$scratch/$s"
done
