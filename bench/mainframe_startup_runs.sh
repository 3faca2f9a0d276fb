#!/usr/bin/env bash
# Whole start-ups of the real program to its idle window, with a 43-sheet workbook
# reopened through last_saved_file.json and the stand-in server answering the version
# check. Each run quits at the first idle turn of its event loop (TOLVEX_QUIT_AFTER_MS=0);
# the time of the whole process is printed, then min / mean / max. Beside it, in the same X
# server, the anchor: a minimal Qt Widgets program that shows one window and quits at its
# first idle turn (build/bin/minimal_qt_window); the ratio of the best runs closes the
# output.
#
#   bench/mainframe_startup_runs.sh [BUILD_DIR] [RUNS] [PASSAGES]     (needs xvfb-run)
#
# PASSAGES: rows of each of the 43 sheets (300 unless given: an 8.6 MB workbook).
set -euo pipefail

build=${1:-build}
runs=${2:-10}
passages=${3:-300}
bin="$build/bin"
[[ -x "$bin/tolvex" && -x "$bin/standin_server" && -x "$bin/mainframe_startup_bench" && -x "$bin/minimal_qt_window" ]] || {
    echo "build tolvex, standin_server, mainframe_startup_bench and minimal_qt_window first" >&2
    exit 2
}

home=$("$bin/mainframe_startup_bench" --make-home "$passages")
out=$(mktemp)
"$bin/standin_server" --port 0 --quiet >"$out" 2>&1 &
server=$!
cleanup() {
    kill "$server" 2>/dev/null || true
    rm -rf "$home" "$out"
}
trap cleanup EXIT
for _ in $(seq 50); do
    grep -q "listening on" "$out" && break
    sleep 0.1
done
url=$(grep -o "http://127.0.0.1:[0-9]*" "$out" | head -1)

export HOME="$home" TOLVEX_BASE_URL="$url" TOLVEX_ACCOUNT_URL="$url" TOLVEX_QUIT_AFTER_MS=0
# one X server for all runs, so its own start is not counted
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
    runs="$3"
    # whole-process runs of a program: prints each, then the summary line; sets best
    time_runs() {
        local label="$1"; shift
        local times=() start end
        "$@" >/dev/null 2>&1 || true    # warm the file cache once
        for i in $(seq "$runs"); do
            start=$(date +%s%N)
            "$@" >/dev/null 2>&1
            end=$(date +%s%N)
            times+=($(( (end - start) / 1000000 )))
            echo "$label run $i: ${times[-1]} ms"
        done
        printf "%s\n" "${times[@]}" | sort -n | awk -v l="$label" "{ s += \$1; a[NR] = \$1 } END {
            printf \"%s: runs %d  min %d ms  mean %.0f ms  max %d ms\n\", l, NR, a[1], s / NR, a[NR] }"
        best=$(printf "%s\n" "${times[@]}" | sort -n | head -1)
    }
    time_runs "minimal Qt window" "$2"; anchor=$best
    time_runs "tolvex, 43-sheet workbook reopened" "$1"; ours=$best
    awk -v o="$ours" -v a="$anchor" "BEGIN { printf \"start to an idle main window: ours %d ms, minimal Qt program %d ms, ratio %.2fx\n\", o, a, o / (a > 0 ? a : 1) }"
' _ "$bin/tolvex" "$bin/minimal_qt_window" "$runs"
