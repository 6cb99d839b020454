#!/usr/bin/env bash
# The painted look at a glance: every field in a battle and one frame of each place of the three
# stories, taken with skyduel-sim (`player look=painted`) and laid out by assetgen --sheet into
# BUILD/contact_sheet_painted.png. `make contact-sheet-painted` runs it after a build.
#
#   scripts/contact-sheet-painted.sh [BUILD-FOLDER]     (default: build)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$build"

names=("Plain Sky" "Grassland" "Ice Cavern" "Star Road" "Red Star" "Needle Bars" "Sunset Town"
       "Endless Loop" "Sanctuary" "Staff Roll")
shots=()
shoot() {  # LABEL FRAME SCENARIO-LINES...
    local label=$1 frame=$2 file="$work/${#shots[@]}"
    shift 2
    { echo "player look=painted"; printf '%s\n' "$@"; echo "frames $frame";
      echo "screenshot $frame $file.png"; } > "$file.txt"
    ./skyduel-sim "$file.txt" > /dev/null
    shots+=("$label=$file.png")
}

for field in $(seq 0 9); do
    shoot "$((field + 1)) ${names[$field]}" 420 \
        "battle field=$field difficulty=2 p0=$((field % 5 + 1)) p1=$(((field + 2) % 5 + 1)) cpu=both"
done
shoot "11 The last battle" 420 "battle field=10 difficulty=2 p0=2 p1=6 cpu=both"

# One step of each place of each story (the first of its range), after the fade-in.
story() {  # CHARACTER-NAME CHARACTER STEP PLACE
    shoot "$1 $3: $4" 150 "story char=$2 difficulty=2 step=$3"
}
story Toshiro 1 0 "Heaven"
story Toshiro 1 8 "the meadow"
story Toshiro 1 40 "the meadow at sunset"
story Toshiro 1 60 "the frozen field"
story Toshiro 1 80 "the red ground"
story Toshiro 1 100 "the broken seal"
story Toshiro 1 118 "the dark"
story Sakue 2 0 "Heaven"
story Sakue 2 8 "the terrace"
story Sakue 2 40 "Heaven's edge"
story Sakue 2 60 "the split ground"
story Sakue 2 80 "the snowfield"
story Sakue 2 100 "the broken seal"
story Sakue 2 118 "the dark"
story Kurosuke 3 0 "Hell"
story Kurosuke 3 8 "the Elder's fires"
story Kurosuke 3 16 "up through the clouds"
story Kurosuke 3 17 "Heaven's meadow"
story Kurosuke 3 40 "Hell's orange meadow"
story Kurosuke 3 60 "the seal field"
story Kurosuke 3 80 "ice over the seal"
story Kurosuke 3 100 "the broken seal"
story Kurosuke 3 118 "the dark"

./tools/assetgen/assetgen --sheet "$build/contact_sheet_painted.png" 5 "${shots[@]}"
echo "wrote $build/contact_sheet_painted.png (${#shots[@]} frames)"
