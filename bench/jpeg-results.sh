#!/bin/bash
# marquetta-batch --jpeg reencode|exact|keep against the two-process
# `djpeg | cjpeg -quality 100` floor and `cp` of the same files, in one run on the same corpus, every tool
# two files at a time and its results on disk. Prints wall and CPU time per
# file (user + system, children included), each as a ratio to the floor, and
# the results' total size as a ratio to the sources'. Each figure is the best
# of REPEAT rounds; the tools take turns in every round, so that each sees the
# same load from whatever else runs on the machine.
# usage: [PLACE=center] bench/jpeg-results.sh [BUILD_DIR=build/release] [CORPUS=/tmp/bench-corpus] [REPEAT=3]
# The corpus comes from make-corpus.sh beside the peers' scripts (needs
# mate-backgrounds and imagemagick; slow the first time).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build/release}
CORPUS=${2:-/tmp/bench-corpus}
REPEAT=${3:-3}
PEERS=${PEERS:-/work/shared/bench}
SIZE=${SIZE:-12mp}
# Where the mark goes (--place): keep mode's splice walks the scan up to it.
PLACE=${PLACE:-center}
BATCH=$BUILD/src/marquetta-batch
[ -x "$BATCH" ] || { echo "build marquetta-batch in Release first: $BATCH" >&2; exit 1; }
[ -d "$CORPUS/$SIZE" ] || bash "$PEERS/make-corpus.sh" "$CORPUS" >&2

WORK=$(mktemp -d "${WORK_ROOT:-/tmp}/jpeg-results-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
: > "$WORK/empty.ini"
IN=$CORPUS/$SIZE

# The peers' style: DejaVu Sans 68 px, outline 2 px #32338E, fill (170,196,227) at 0.8.
BATCH_RUN=("$BATCH" --settings "$WORK/empty.ini" --font "DejaVu Sans"
           --text "(c) example.com 2026" --size 68 --border 2 --border-color "#FF32338E"
           --fill-color "#CCAAC4E3" --place "$PLACE" --format jpg --backup --jobs 2 --quiet)

# A fresh copy of the sources for each run, already in the page cache.
prepare() {
    rm -rf "$WORK/in" "$WORK/out"
    mkdir -p "$WORK/in" "$WORK/out"
    cp "$IN"/*.jpg "$WORK/in/"
    cat "$WORK/in"/*.jpg > /dev/null
}

# measure CMD...: "wall cpu bytes" of one run: seconds, and the bytes of its results.
measure() {
    prepare
    local times
    times=$(/usr/bin/time -f "%e %U %S" "$@" 2>&1 >/dev/null | tail -1)
    local bytes
    bytes=$(cat "$WORK"/in/*_wtm.jpg "$WORK"/out/*.jpg 2>/dev/null | wc -c)
    echo "$times" | awk -v b="$bytes" '{print $1, $2 + $3, b}'
}

run_tool() {
    case $1 in
        floor) measure bash "$PEERS/limit-jpeg.sh" "$WORK/in" "$WORK/out" 2x2 2 ;;
        copy) measure bash -c 'cp "$1"/*.jpg "$2"/' copy "$WORK/in" "$WORK/out" ;;
        *) measure "${BATCH_RUN[@]}" --jpeg "$1" "$WORK/in" ;;
    esac
}

SOURCE_BYTES=$(cat "$IN"/*.jpg | wc -c)
n=$(ls "$IN"/*.jpg | wc -l)
TOOLS=(floor copy reencode exact keep)
declare -A WALL=() CPU=() BYTES=()
for _ in $(seq "$REPEAT"); do
    for tool in "${TOOLS[@]}"; do
        read -r wall cpu bytes <<< "$(run_tool "$tool")"
        BYTES[$tool]=$bytes
        if [ -z "${WALL[$tool]:-}" ] || [ "$(echo "$wall < ${WALL[$tool]}" | bc -l)" = 1 ]; then WALL[$tool]=$wall; fi
        if [ -z "${CPU[$tool]:-}" ] || [ "$(echo "$cpu < ${CPU[$tool]}" | bc -l)" = 1 ]; then CPU[$tool]=$cpu; fi
    done
done
printf '%s files of %s, --jobs 2, --place %s, best of %s rounds\n' "$n" "$SIZE" "$PLACE" "$REPEAT"
printf '%-28s %9s %6s %9s %6s %10s\n' tool wall/file ratio cpu/file ratio size/source
for tool in "${TOOLS[@]}"; do
    name="marquetta-batch --jpeg $tool"
    [ "$tool" = floor ] && name="djpeg|cjpeg -quality 100"
    [ "$tool" = copy ] && name="cp"
    printf '%-28s %9.3f %6.2f %9.3f %6.2f %10.2f\n' "$name" \
        "$(echo "${WALL[$tool]} / $n" | bc -l)" "$(echo "${WALL[$tool]} / ${WALL[floor]}" | bc -l)" \
        "$(echo "${CPU[$tool]} / $n" | bc -l)" "$(echo "${CPU[$tool]} / ${CPU[floor]}" | bc -l)" \
        "$(echo "${BYTES[$tool]} / $SOURCE_BYTES" | bc -l)"
done
