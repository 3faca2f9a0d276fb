#!/usr/bin/env bash
# Runs a window test under a window manager that draws real frames, title bars included: a
# virtual X screen (Xvfb) of 1366x718 pixels, a 1366x768 laptop less its 50-pixel task bar, at
# 125 % (1093x574 points), with openbox, on Qt's X11 platform. The exit status is the test's.
#   scripts/under_window_manager.sh build/tests/test_assembly_ui --gtest_filter='ScreenFit.*'
# TOLVEX_WM_SCREEN (pixels, "1920x1080") and TOLVEX_WM_SCALE ("1") ask for another screen: the
# screen's free area, less any task bar (a 1024x768 screen at 150 %: "1024x708" and "1.5").
# The offscreen platform the suite runs on draws no frames, so a window whose title bar stands
# above the screen passes there.
set -euo pipefail
if [ "${1:-}" = --inside ]; then  # what openbox starts once it manages the screen
  status_file=$2
  cd "$3"
  shift 3
  set +e
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=${TOLVEX_WM_SCALE:-1.25} "$@"
  echo $? >"$status_file"
  openbox --exit
  exit 0
fi
status_file=$(mktemp)
trap 'rm -f "$status_file"' EXIT
echo 125 >"$status_file"  # the test never ran
self=$(realpath "$0")
timeout 600 xvfb-run -a -s "-screen 0 ${TOLVEX_WM_SCREEN:-1366x718}x24 -nolisten tcp" \
  openbox --startup "$(printf '%q ' "$self" --inside "$status_file" "$PWD" "$@")" || true
exit "$(cat "$status_file")"
