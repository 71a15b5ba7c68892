#!/usr/bin/env bash
# Installs what is missing and builds Pin Heist into build/ (or $PINHEIST_BUILD_DIR).
# Options: --sanitize builds with AddressSanitizer and UndefinedBehaviorSanitizer (into build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."

SANITIZE=OFF
BUILD_DIR="${PINHEIST_BUILD_DIR:-build}"
for arg in "$@"; do
  case "$arg" in
    --sanitize) SANITIZE=ON; BUILD_DIR="${PINHEIST_BUILD_DIR:-build-asan}" ;;
    *) echo "build.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

bash tools/setup.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINHEIST_SANITIZE="$SANITIZE" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
