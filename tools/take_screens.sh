#!/usr/bin/env bash
# Takes the pictures in docs/screens/ from the built game, each at its moment of
# a headless run with a fresh preference file, and halves them to 360 x 640.
#   tools/take_screens.sh [OUT_DIR]      (default docs/screens; needs build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screens}
game=build/default/bin/sinkhole
scratch=$(mktemp -d build/screens.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"

# shot NAME [PREFS_JSON] -- ARGS...: one run, one picture.
shot() {
  local name=$1 prefs=$2
  shift 2
  if [ -n "$prefs" ]; then echo "$prefs" > "$scratch/prefs.json"; else rm -f "$scratch/prefs.json"; fi
  "$game" --headless --seed 1 --prefs "$scratch/prefs.json" --log-level error \
    --screenshot "$scratch/$name.png" "$@" > /dev/null
  python3 tools/halve_png.py "$scratch/$name.png" "$out/$name.png"
  echo "$out/$name.png"
}

shot 1-splash "" --at 0.04                             # the title and the loading bar
shot 2-first-touch "" --no-taps --at 1.5               # the hint, before the first touch
shot 3-blades "" --autoplay --at 3.2                   # the blades biting a stack
shot 4-falling "" --autoplay --at 2.0                  # blocks falling, "+1xp" rising
shot 5-buff-offer "" --at-real 50                      # the first offer (it opens within 49 s)
shot 6-next-area "" --autoplay --at 7.3                # the walk to the next area
shot 7-late-area '{"version": 1, "ints": {"GroundControllerunit": 11}}' --autoplay --at 6
shot 8-developer "" --taps 1 --tap-at 360,70 --hold 2.3 --at-real 4   # the caption held: the keypad
