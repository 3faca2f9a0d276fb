#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Idempotent: packages already present are skipped. Once every package is in, a stamp of
# this script's content (.cache/setup-debian.sha256) lets the next run skip the check until
# the script changes; --force checks again anyway.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
stamp="$here/.cache/setup-debian.sha256"
sum=$(sha256sum "$0" | cut -d' ' -f1)
if [ "${1:-}" != "--force" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ]; then
  exit 0
fi
write_stamp() { mkdir -p "$(dirname "$stamp")" && echo "$sum" > "$stamp"; }

# The independent HWPX reader the tests check our packages with (npm, into .cache/test-tools).
if [ ! -x "$here/.cache/test-tools/node_modules/.bin/hwpxjs" ] && command -v npm >/dev/null; then
  npm install --silent --no-audit --no-fund --prefix "$here/.cache/test-tools" "@ssabrojs/hwpxjs@0.2.0"
fi

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config
  # libraries
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libcurl4-openssl-dev libdeflate-dev libisal-dev zlib1g-dev libpugixml-dev nlohmann-json3-dev libssl-dev
  libsndfile1-dev libpoppler-qt6-dev libsdl2-mixer-dev libcpp-httplib-dev
  # English tagger model and WordNet lemmas
  liblingua-en-tagger-perl wordnet-base
  # tests and test oracles
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets (libFuzzer with AddressSanitizer and UBSan)
  clang
  python3 python3-openpyxl python3-docx python3-cryptography libreoffice-writer-nogui libreoffice-calc-nogui
  xvfb xauth
  # the window manager the window-fit test runs under once more, drawing real frames
  openbox
  # Qt's own Korean texts (standard buttons, file dialogs)
  qt6-translations-l10n
  # UI font and the emoji of the log lines
  fonts-nanum fonts-noto-color-emoji
  # metric-compatible faces for the families the windows and documents name (Times New Roman,
  # Arial, Courier New), so texts take the same room on every machine, whatever else is installed
  fonts-liberation2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  write_stamp
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
write_stamp
