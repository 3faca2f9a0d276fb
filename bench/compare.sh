#!/usr/bin/env bash
# Side-by-side comparison of our figures with their anchors, measured in one run on this
# machine (ratios, since absolute times are noisy here). Builds what it needs, generates
# its inputs in a temporary folder and prints one table:
#
#   | what | anchor | ours | ratio | goal |
#
#   bash bench/compare.sh            every section
#   bash bench/compare.sh xlsx       the named sections only
#
# A section is a script bench/compare_<name>.py run by Debian's python3 with the build
# folder and a scratch folder as arguments; it prints table rows (see compare_xlsx.py).
# To add rows, add a script and its name to SECTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
SECTIONS=(xlsx)
if [ $# -gt 0 ]; then SECTIONS=("$@"); fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for s in "${SECTIONS[@]}"; do
  # a section names the build targets it needs on its first line: "# targets: a b"
  read -r -a t <<<"$(sed -n '1,5s/^# targets: //p' "bench/compare_$s.py")"
  targets+=("${t[@]}")
done
if [ ${#targets[@]} -gt 0 ]; then cmake --build "$BUILD_DIR" --target "${targets[@]}" >/dev/null; fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "| what | anchor, same run | ours | ratio | goal |"
echo "|---|---|---|---|---|"
for s in "${SECTIONS[@]}"; do
  mkdir -p "$scratch/$s"
  /usr/bin/python3 "bench/compare_$s.py" "$BUILD_DIR" "$scratch/$s"
done
