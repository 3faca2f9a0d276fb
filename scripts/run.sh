#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. When the configured
# generation server is the local default, the local stand-in server is started first and
# stopped when the program exits.
set -euo pipefail
cd "$(dirname "$0")/.."
# quick after the first run: the package check is skipped while the set-up script is unchanged
./scripts/setup-debian.sh
BUILD_DIR=${BUILD_DIR:-build}
# let ccache reuse objects built from another checkout of the same sources
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_BUILD_TESTS=OFF -DTOLVEX_BUILD_BENCHMARKS=OFF
fi
# an existing build folder is brought up to date by Ninja alone (it re-runs CMake itself when
# a CMake file changed); with nothing changed this does nothing
cmake --build "$BUILD_DIR" --target tolvex standin_server

base_url=$(grep -o '"base_url": *"[^"]*"' settings.json | sed 's/.*: *"\(.*\)"/\1/')
if [ -f settings.local.json ] && grep -q '"base_url"' settings.local.json; then
  base_url=$(grep -o '"base_url": *"[^"]*"' settings.local.json | sed 's/.*: *"\(.*\)"/\1/')
fi
server_pid=""
if [[ "$base_url" == http://127.0.0.1:* ]] && [ -x "$BUILD_DIR/bin/standin_server" ]; then
  port=${base_url##*:}
  "$BUILD_DIR/bin/standin_server" --port "$port" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  # wait until it accepts connections (at most 10 s)
  for _ in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "stand-in server on $base_url (pid $server_pid)"
fi
"$BUILD_DIR/bin/tolvex" "$@"
