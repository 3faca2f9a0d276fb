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
# A section is either bench/compare_<name>.py, run by Debian's python3 with the build
# folder and a scratch folder as arguments, which prints rows of the table above (see
# compare_xlsx.py; its first lines name the build targets it needs: "# targets: a b"), or
# bench/compare_<name>.sh, run with the build folder, which builds what it needs and
# prints its own rows. To add rows, add a script and its name to SECTIONS.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
SECTIONS=(xlsx nlp)
if [ $# -gt 0 ]; then SECTIONS=("$@"); fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for s in "${SECTIONS[@]}"; do
  if [ -f "bench/compare_$s.py" ]; then
    read -r -a t <<<"$(sed -n '1,5s/^# targets: //p' "bench/compare_$s.py")"
    targets+=("${t[@]}")
  fi
done
if [ ${#targets[@]} -gt 0 ]; then cmake --build "$BUILD_DIR" --target "${targets[@]}" >/dev/null; fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "| what | anchor, same run | ours | ratio | goal |"
echo "|---|---|---|---|---|"
for s in "${SECTIONS[@]}"; do
  if [ -f "bench/compare_$s.py" ]; then
    mkdir -p "$scratch/$s"
    /usr/bin/python3 "bench/compare_$s.py" "$BUILD_DIR" "$scratch/$s"
  fi
done
for s in "${SECTIONS[@]}"; do
  if [ -f "bench/compare_$s.sh" ]; then
    echo
    bash "bench/compare_$s.sh" "$BUILD_DIR"
  fi
done
