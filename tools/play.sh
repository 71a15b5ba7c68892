#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game
# (e.g. --scene Demo, or --headless --script FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
exec build/pinheist "$@"
