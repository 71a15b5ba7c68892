#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, ASan + UBSan) into build-fuzz/ and runs each for a fixed
# time on a copy of its seed corpus (fuzz/corpus/NAME); the inputs of fuzz/regressions/NAME run
# first, once each. A crash fails the run and leaves its input in build-fuzz/crashes/NAME/: add it
# to fuzz/regressions/NAME with a test of the fault.
# Options: SECONDS per harness (default 40; all four together stay within three minutes).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-40}"
BUILD_DIR="${PINHEIST_FUZZ_DIR:-build-fuzz}"
cmake -S . -B "$BUILD_DIR" -DPINHEIST_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for name in content prefs script inputfield; do
  work="$BUILD_DIR/corpus-work/$name" crashes="$BUILD_DIR/crashes/$name"
  rm -rf "$work" && mkdir -p "$work" "$crashes"
  cp -r fuzz/corpus/"$name"/. "$work"/
  if [[ -d fuzz/regressions/$name ]] && compgen -G "fuzz/regressions/$name/*" >/dev/null; then
    "$BUILD_DIR/fuzz/fuzz_$name" fuzz/regressions/"$name"/* >/dev/null 2>&1 || { echo "fuzz: a regression input of $name fails"; status=1; }
  fi
  echo "fuzz: $name for ${SECONDS_EACH}s"
  if ! "$BUILD_DIR/fuzz/fuzz_$name" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" -print_final_stats=0 "$work" > "$BUILD_DIR/fuzz-$name.log" 2>&1; then
    echo "fuzz: $name found a crash (input in $crashes/):"; tail -n 40 "$BUILD_DIR/fuzz-$name.log"; status=1
  fi
done
exit $status
