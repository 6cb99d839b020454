#!/usr/bin/env bash
# `make meetbench`: how long a player waits from "Join by code" to the first battle frame, through
# each way two players get through (punched, mapped, relayed, lan), on the network rig with the
# lobby and coturn on its internet (tests/meeting/battles.sh builds the same rigs). Each run is a
# fresh rig, so no router remembers the run before; the joiner's own figure `first_frame_ms=`
# (the steady clock from the start of `net join-room` to the first battle frame it presents) is
# read from its end-of-run line. A measurement, not a test: it fails only when it cannot measure.
#
#   tests/meeting/join_bench.sh SIM LOBBY [--runs N] [--write DOC] [PATH...]
#
# --write puts the table into DOC between "<!-- meeting: begin -->" and "<!-- meeting: end -->".
# Exits 77 where the rig cannot be built.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../netlab/rig.sh"
source "$HERE/meeting_sides.sh"

usage() { sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

# path   how the two homes are built                 in words
PATHS=(
    "punched  build_homes:cone:cone        both behind cone routers, no UPnP"
    "mapped   build_homes:cone:cone:upnp   the host's router with UPnP, the joiner's without"
    "relayed  build_homes:symmetric:symmetric  both behind symmetric routers"
    "lan      build_one_lan                both behind one home router"
)

fail() { echo "meetbench: $*" >&2; }

# One run of PATH's rig: prints "path=P first_frame_ms=N" as the joiner saw them.
one_run() {
    local entry=$1 build
    read -r -a f <<< "$entry"
    build=${f[1]}
    RIG_BOUND_S=90
    rig_start "mb$$r$RANDOM-"
    DIR=$RIG_DIR
    IFS=: read -r -a words <<< "$build"
    "${words[@]}"
    # The battle itself does not matter here: a few seconds of it end both sides.
    FRAMES=400 SIDE_BOUND=60 play_by_code
    echo "path=$(figure join path) first_frame_ms=$(figure join first_frame_ms)"
    [[ -n "${KEEP:-}" ]] && RIG_KEEP=1 && echo "kept $DIR" >&2
    rig_cleanup
    trap - EXIT
}

# "median min max" of the numbers given, or "- - -".
spread() {
    python3 -c '
import statistics, sys
v = [float(x) for x in sys.argv[1:]]
print("%.0f %.0f %.0f" % (statistics.median(v), min(v), max(v)) if v else "- - -")' "$@"
}

measure_path() {
    local entry=$1 runs=$2 name times=() other=() i line path ms
    name=${entry%% *}
    for ((i = 0; i < runs; i++)); do
        line=$( (one_run "$entry") 2> "$WORK/$name-$i.err")
        path=$(sed -n 's/.*path=\([^ ]*\).*/\1/p' <<< "$line")
        ms=$(sed -n 's/.*first_frame_ms=\([0-9]*\).*/\1/p' <<< "$line")
        if [[ $path == "$name" && -n $ms ]]; then
            times+=("$ms")
        else
            other+=("${path:-none}")
        fi
    done
    read -r median low high <<< "$(spread "${times[@]}")"
    local words
    words=$(sed 's/^[a-z]* *[^ ]* *//' <<< "$entry")
    printf '| %s | %s | %s of %s | %s | %s to %s | %s |\n' "$name" "$words" "${#times[@]}" "$runs" \
        "$median" "$low" "$high" "${other[*]:-}"
}

write_doc() {
    local doc=$1 block=$2
    if ! grep -q '^<!-- meeting: begin -->$' "$doc" || ! grep -q '^<!-- meeting: end -->$' "$doc"; then
        fail "$doc has no meeting markers; the table is only printed"
        return 1
    fi
    awk -v block="$block" '
        /^<!-- meeting: begin -->$/ { print; while ((getline line < block) > 0) print line; skip = 1; next }
        /^<!-- meeting: end -->$/ { skip = 0 }
        !skip { print }' "$doc" > "$doc.new" && mv "$doc.new" "$doc"
    echo "meetbench: table written into $doc"
}

main() {
    [[ $# -ge 2 ]] || usage
    SIM=$(realpath "$1")
    RIG_LOBBY=$(realpath "$2")
    shift 2
    local runs=5 doc="" names=()
    while [[ $# -gt 0 ]]; do
        case "$1" in
            --runs) runs=$2; shift ;;
            --write) doc=$(realpath "$2"); shift ;;
            -*) usage ;;
            *) names+=("$1") ;;
        esac
        shift
    done
    rig_require || exit 77
    needs "net host-room"
    WORK=$(mktemp -d /tmp/meetbench-XXXX)
    trap '[[ -n "${KEEP:-}" ]] && echo "meetbench: kept $WORK" || rm -rf "$WORK"' EXIT
    local block="$WORK/block.md" entry
    {
        echo
        echo "Measured by \`make meetbench\` on $(date -u +%Y-%m-%d) (commit" \
            "$(git -C "$HERE" rev-parse --short HEAD 2> /dev/null || echo unknown)), $(nproc) cores," \
            "$runs runs a path, each on a fresh rig; milliseconds from the start of the joiner's" \
            "\`net join-room\` to its first battle frame." | fold -s -w 96 | sed 's/ *$//'
        echo
        echo "| path | the homes | runs that took it | median (ms) | range (ms) | the other runs took |"
        echo "| --- | --- | --- | --- | --- | --- |"
    } > "$block"
    for entry in "${PATHS[@]}"; do
        [[ ${#names[@]} -eq 0 || " ${names[*]} " == *" ${entry%% *} "* ]] || continue
        measure_path "$entry" "$runs" | tee -a "$block"
    done
    echo >> "$block"
    [[ -n "$doc" ]] && write_doc "$doc" "$block"
    return 0
}

main "$@"
