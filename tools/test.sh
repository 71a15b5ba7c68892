#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# Options: --sanitize runs the suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
if [[ "${1:-}" == "--sanitize" ]]; then BUILD_DIR=build-asan; fi
bash tools/build.sh "$@"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 300
