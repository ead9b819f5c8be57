#!/bin/bash
# Shrinking on export: 12 MP JPEGs to a 2048 px long edge, stamped with a
# text mark and written as JPEG, every tool two files at a time, in one run:
#   marquetta-batch --long-edge 2048 --jobs 2 (its JPEG results are quality
#     100, the only quality it writes),
#   vipsthumbnail -s 2048 then vips composite2 of a text mark, quality 90,
#   ImageMagick convert -resize 2048x2048 -annotate, quality 90 (one thread
#     per process).
# Prints wall and CPU time per file (user + system, children included), each
# as a ratio to the vips pair. Each figure is the best of REPEAT rounds; the
# tools take turns in every round, so each sees the same load.
# usage: bench/resize-cli.sh [BUILD_DIR=build/release] [CORPUS=/tmp/bench-corpus] [REPEAT=3]
# COUNT=N takes the corpus's first N files only (default: all). The corpus
# comes from make-corpus.sh beside the peers' scripts (needs mate-backgrounds
# and imagemagick; slow the first time).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build/release}
CORPUS=${2:-/tmp/bench-corpus}
REPEAT=${3:-3}
PEERS=${PEERS:-/work/shared/bench}
SIZE=${SIZE:-12mp}
COUNT=${COUNT:-0}
EDGE=${EDGE:-2048}
BATCH=$BUILD/src/marquetta-batch
[ -x "$BATCH" ] || { echo "build marquetta-batch in Release first: $BATCH" >&2; exit 1; }
for tool in vips vipsthumbnail /usr/bin/convert; do
    command -v "$tool" > /dev/null || { echo "missing $tool (libvips-tools, imagemagick)" >&2; exit 1; }
done
[ -d "$CORPUS/$SIZE" ] || bash "$PEERS/make-corpus.sh" "$CORPUS" >&2

WORK=$(mktemp -d "${WORK_ROOT:-/tmp}/resize-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
: > "$WORK/empty.ini"
SOURCES=("$CORPUS/$SIZE"/*.jpg)
[ "$COUNT" -gt 0 ] && SOURCES=("${SOURCES[@]:0:$COUNT}")
n=${#SOURCES[@]}

TEXT="(c) example.com 2026"
# The peers' style: DejaVu Sans 68 px, outline 2 px #32338E, fill (170,196,227) at 0.8.
BATCH_RUN=("$BATCH" --settings "$WORK/empty.ini" --font "DejaVu Sans" --text "$TEXT" --size 68
           --border 2 --border-color "#FF32338E" --fill-color "#CCAAC4E3" --place center
           --format jpg --backup --jobs 2 --quiet --long-edge "$EDGE" "$WORK/in")
# vips: the thumbnail (shrink-on-load, then its own filter), then the mark laid over it.
VIPS_RUN=(sh -c 'vips text "$1/text.v" "$2" --font "DejaVu Sans 51" &&
  ls "$1"/in/*.jpg | xargs -P 2 -I{} sh -c '"'"'b=$(basename "$1" .jpg) &&
    vipsthumbnail "$1" -s "$3" -o "$2/out/$b.v" &&
    vips composite2 "$2/out/$b.v" "$2/text.v" "$2/out/$b.jpg[Q=90]" over &&
    rm "$2/out/$b.v"'"'"' _ {} "$1" "$3"' _ "$WORK" "$TEXT" "$EDGE")
IM_RUN=(sh -c 'ls "$1"/in/*.jpg | MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 xargs -P 2 -I{} sh -c '"'"'
  exec /usr/bin/convert "$1" -resize "$4x$4" -gravity center -font DejaVu-Sans -pointsize 68 \
    -stroke "#32338E" -strokewidth 2 -fill "rgba(170,196,227,0.8)" -annotate 0 "$3" \
    -quality 90 "$2/out/$(basename "$1")"'"'"' _ {} "$1" "$2" "$3"' _ "$WORK" "$TEXT" "$EDGE")

# A fresh copy of the sources for each run, already in the page cache.
prepare() {
    rm -rf "$WORK/in" "$WORK/out"
    mkdir -p "$WORK/in" "$WORK/out"
    cp "${SOURCES[@]}" "$WORK/in/"
    cat "$WORK/in"/*.jpg > /dev/null
}

# measure CMD...: "wall cpu" of one run, in seconds; a run that fails stops the script.
measure() {
    prepare
    local times
    times=$(/usr/bin/time -f "%e %U %S" "$@" 2>&1 >/dev/null | tail -1)
    local results
    results=$(ls "$WORK"/in/*_wtm.jpg "$WORK"/out/*.jpg 2>/dev/null | wc -l)
    [ "$results" -eq "$n" ] || { echo "$1 wrote $results of $n results" >&2; exit 1; }
    echo "$times" | awk '{print $1, $2 + $3}'
}

run_tool() {
    case $1 in
        marquetta) measure "${BATCH_RUN[@]}" ;;
        vips) measure "${VIPS_RUN[@]}" ;;
        im) measure "${IM_RUN[@]}" ;;
    esac
}

TOOLS=(vips marquetta im)
declare -A WALL=() CPU=()
for _ in $(seq "$REPEAT"); do
    for tool in "${TOOLS[@]}"; do
        read -r wall cpu <<< "$(run_tool "$tool")"
        if [ -z "${WALL[$tool]:-}" ] || [ "$(echo "$wall < ${WALL[$tool]}" | bc -l)" = 1 ]; then WALL[$tool]=$wall; fi
        if [ -z "${CPU[$tool]:-}" ] || [ "$(echo "$cpu < ${CPU[$tool]}" | bc -l)" = 1 ]; then CPU[$tool]=$cpu; fi
    done
done
printf '%s files of %s to a %s px long edge, two at a time, best of %s rounds\n' \
    "$n" "$SIZE" "$EDGE" "$REPEAT"
printf '%-42s %9s %6s %9s %6s\n' tool wall/file ratio cpu/file ratio
declare -A NAME=([vips]="vipsthumbnail + vips composite2, Q90"
                 [marquetta]="marquetta-batch --long-edge, q100"
                 [im]="convert -resize -annotate, q90")
for tool in "${TOOLS[@]}"; do
    printf '%-42s %9.3f %6.2f %9.3f %6.2f\n' "${NAME[$tool]}" \
        "$(echo "${WALL[$tool]} / $n" | bc -l)" "$(echo "${WALL[$tool]} / ${WALL[vips]}" | bc -l)" \
        "$(echo "${CPU[$tool]} / $n" | bc -l)" "$(echo "${CPU[$tool]} / ${CPU[vips]}" | bc -l)"
done
