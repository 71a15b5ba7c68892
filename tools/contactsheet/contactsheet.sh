#!/usr/bin/env bash
# One contact sheet per art set: the start frame of every level (just after Play), taken
# headless, as a labelled grid in docs/contact-sheet-<set>.png.
#   tools/contactsheet/contactsheet.sh [BUILD_DIR] [FIRST LAST]
# BUILD_DIR holds pinheist and pinheist_contactsheet (default build/); levels 1..30 by default.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
FIRST=${2:-1}
LAST=${3:-30}
BIN="$BUILD/pinheist"
SHEET="$BUILD/pinheist_contactsheet"
for tool in "$BIN" "$SHEET"; do
  [[ -x "$tool" ]] || { echo "contactsheet: $tool is missing; build first" >&2; exit 2; }
done
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
JOBS=${CONTACTSHEET_JOBS:-4}

# file name, title, level prefix, USING_SIMPLE_THEME, USING_SIMPLE_THEME_TYPE_3
SETS=("op2 OP2 Level_OP2_ 1 0" "classic Classic Level_ 0 0" "op3 OP3 Level_OP3_ 1 1")

shoot() {  # SET THEME THEME3 LEVEL: the level's first frame after Play
  local set=$1 theme=$2 theme3=$3 level=$4 dir="$TMP/$1-$4"
  mkdir -p "$dir"
  printf 'pref CULEVL %s\npref USING_SIMPLE_THEME %s\npref USING_SIMPLE_THEME_TYPE_3 %s\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 0.3\nscreenshot %s\n' \
    "$level" "$theme" "$theme3" "$TMP/$set-$level.png" > "$dir/script.txt"
  if ! "$BIN" --headless --screen 540x960 --data "$dir/data" --script "$dir/script.txt" \
      > /dev/null 2> "$dir/log.txt"; then
    echo "contactsheet: $set level $level did not run:" >&2
    tail -3 "$dir/log.txt" >&2
  fi
}
export -f shoot
export BIN TMP

status=0
for entry in "${SETS[@]}"; do
  read -r set label prefix theme theme3 <<< "$entry"
  seq "$FIRST" "$LAST" | xargs -P "$JOBS" -I{} bash -c "shoot $set $theme $theme3 {}"
  args=()
  for ((n = FIRST; n <= LAST; n++)); do args+=("$TMP/$set-$n.png" "$prefix$n"); done
  out="docs/contact-sheet-$set.png"
  "$SHEET" "$out" "Art set $label: the first frame of every level" 6 180 "${args[@]}" || status=1
  echo "$out"
done
exit $status
