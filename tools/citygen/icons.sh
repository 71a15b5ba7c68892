#!/usr/bin/env bash
# Draws the city's step icons from the buildings themselves: every building of every zone with
# steps 0..n built, alone in the scene (no inhabitants, no zone sign, no panel), then cropped by icons.py.
#   tools/citygen/icons.sh [path/to/pinheist]
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=$(realpath "${1:-build/pinheist}")
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/content/scenes" "$TMP/shots"
for d in config templates sprites project.json; do ln -s "$PWD/content/$d" "$TMP/content/$d"; done
python3 - "$TMP/content/scenes/City.json" <<'PY'
import json, sys
s = json.load(open('content/scenes/City.json'))
def strip(n):
    n['children'] = [c for c in n.get('children', []) if c.get('template') != 'CityNpc' and c.get('name') != 'ZoneSign' and not c.get('name', '').startswith('Way')]
    for c in n['children']: strip(c)
for o in s['objects']:
    strip(o)
    if o.get('name') == 'Canvas':
        for c in o['children']:
            if c['name'] == 'MainUI': c['components'][0]['anchoredPosition'] = [6000, 0]
json.dump(s, open(sys.argv[1], 'w'))
PY
for z in 0 1 2; do
  for l in 0 1 2 3; do
    rm -rf "$TMP/data"
    { echo "pref CULEVL 30"; echo "pref CURRENT_ZONE_INDEX $z"
      for b in 0 1 2 3 4; do for k in $(seq 0 $l); do echo "pref UNLOCK_THIS_BUILD_LEVEL_${z}_${b}_${k} 1"; done; done; } > "$TMP/prefs.txt"
    "$BIN" --headless --content "$TMP/content" --scene City --data "$TMP/data" --script "$TMP/prefs.txt" > /dev/null 2>&1
    { for b in 0 1 2 3 4; do echo "click Canvas/MainUI/Strip/Content/BtnBuilding$b"; echo "wait 0.4"; echo "screenshot $TMP/shots/${z}_${b}_${l}.png"; done; } > "$TMP/shots.txt"
    "$BIN" --headless --content "$TMP/content" --scene City --data "$TMP/data" --script "$TMP/shots.txt" > /dev/null 2>&1
  done
done
python3 tools/citygen/icons.py "$TMP/shots"
