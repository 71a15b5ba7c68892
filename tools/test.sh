#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# Options: --sanitize runs the suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
# The plain run first fuzzes content loading, the preference store, the script parser and the text
# field for 40 s each under the sanitizers (tools/fuzz.sh; PINHEIST_FUZZ_SECONDS changes that, 0
# skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build
if [[ "${1:-}" == "--sanitize" ]]; then BUILD_DIR=build-asan; fi
bash tools/build.sh "$@"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Under the sanitizers the windowed tests use SDL's dummy video driver: the offscreen driver loads
# Mesa's EGL, whose unloaded driver leaves allocations that the leak checker cannot attribute.
if [[ "$BUILD_DIR" == build-asan ]]; then export SDL_VIDEODRIVER=dummy; fi
if [[ "$BUILD_DIR" == build && "${PINHEIST_FUZZ_SECONDS:-40}" != 0 ]]; then
  bash tools/fuzz.sh "${PINHEIST_FUZZ_SECONDS:-40}"
fi
# The suite runs last, so its summary closes the output.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 300
