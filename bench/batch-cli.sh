#!/bin/bash
# marquetta-batch --jobs 2 against its peers on the same corpus in one run:
# libjpeg-turbo's djpeg|cjpeg -quality 100 (the decode+encode floor), ImageMagick
# stamping the same text, and libvips when it is installed; every tool two
# files at a time. Each figure is the best of REPEAT rounds. Wall time is what
# the goal is about; CPU time (user + system, children included) shows the
# work done, which matters when other programs share the cores.
# usage: bench/batch-cli.sh [BUILD_DIR=build/cli-release] [CORPUS=/tmp/bench-corpus] [REPEAT=3]
# WORK_ROOT (default /tmp) holds the copies the tools read and write; with
# WORK_ROOT=/dev/shm nothing reaches a disk, which leaves out the wait of
# marquetta-batch's writers for each result to be on disk (they sync before
# replacing a file; the peers do not).
# The corpus comes from make-corpus.sh beside the peers' scripts (needs
# mate-backgrounds and imagemagick; slow the first time).
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../build/cli-release}
CORPUS=${2:-/tmp/bench-corpus}
REPEAT=${3:-3}
PEERS=${PEERS:-/work/shared/bench}
BATCH=$BUILD/src/marquetta-batch
[ -x "$BATCH" ] || { echo "build marquetta-batch in Release first: $BATCH" >&2; exit 1; }
[ -d "$CORPUS/12mp" ] || bash "$PEERS/make-corpus.sh" "$CORPUS" >&2

WORK=$(mktemp -d "${WORK_ROOT:-/tmp}/batch-cli-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
: > "$WORK/empty.ini"

# The peers' style: DejaVu Sans 68 px, outline 2 px #32338E, fill (170,196,227) at 0.8.
BATCH_RUN=("$BATCH" --settings "$WORK/empty.ini" --font "DejaVu Sans"
           --text "(c) example.com 2026" --size 68 --border 2 --border-color "#FF32338E"
           --fill-color "#CCAAC4E3" --place center --format jpg --backup --jobs 2 "$WORK/in")
LIMIT_RUN=(bash "$PEERS/limit-jpeg.sh" "$WORK/in" "$WORK/out" 2x2 2)
IM_RUN=(bash "$PEERS/stamp-im.sh" "$WORK/in" "$WORK/out" 68 jpg 2)
VIPS_RUN=(sh -c 'vips text "$1/text.v" "(c) example.com 2026" --font "DejaVu Sans 51" &&
  ls "$1"/in/*.jpg | xargs -P 2 -I{} sh -c '"'"'vips composite2 "$1" "$2/text.v" "$2/out/$(basename "$1")[Q=100]" over'"'"' _ {} "$1"' _ "$WORK")

# A fresh copy of the sources for each run (marquetta-batch writes beside
# them), already in the page cache.
prepare() {
    rm -rf "$WORK/in" "$WORK/out"
    mkdir -p "$WORK/in" "$WORK/out"
    cp "$IN"/*.jpg "$WORK/in/"
    cat "$WORK/in"/*.jpg > /dev/null
}

# measure CMD...: "wall cpu" of one run in seconds.
measure() {
    prepare
    /usr/bin/time -f "%e %U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1, $2 + $3}'
}

# The tools take turns in every round, so that each sees the same load from
# whatever else runs on the machine; each figure is the tool's best round.
TOOLS=(limit batch im)
command -v vips > /dev/null && TOOLS+=(vips)
declare -A NAME=([limit]="djpeg|cjpeg -quality 100" [batch]="marquetta-batch --jobs 2"
                 [im]="ImageMagick convert" [vips]="libvips")
run_tool() {
    case $1 in
        limit) measure "${LIMIT_RUN[@]}" ;;
        batch) measure "${BATCH_RUN[@]}" ;;
        im) measure "${IM_RUN[@]}" ;;
        vips) measure "${VIPS_RUN[@]}" ;;
    esac
}

printf '%-6s %-26s %9s %7s %9s %7s\n' size tool wall/file ratio cpu/file ratio
for size in 12mp 2mp; do
    IN=$CORPUS/$size
    n=$(ls "$IN"/*.jpg | wc -l)
    declare -A WALL=() CPU=()
    for _ in $(seq "$REPEAT"); do
        for tool in "${TOOLS[@]}"; do
            read -r wall cpu <<< "$(run_tool "$tool")"
            if [ -z "${WALL[$tool]:-}" ] || [ "$(echo "$wall < ${WALL[$tool]}" | bc -l)" = 1 ]; then WALL[$tool]=$wall; fi
            if [ -z "${CPU[$tool]:-}" ] || [ "$(echo "$cpu < ${CPU[$tool]}" | bc -l)" = 1 ]; then CPU[$tool]=$cpu; fi
        done
    done
    for tool in "${TOOLS[@]}"; do
        printf '%-6s %-26s %9.4f %6.2fx %9.4f %6.2fx\n' "$size" "${NAME[$tool]}" \
            "$(echo "${WALL[$tool]} / $n" | bc -l)" "$(echo "${WALL[$tool]} / ${WALL[limit]}" | bc -l)" \
            "$(echo "${CPU[$tool]} / $n" | bc -l)" "$(echo "${CPU[$tool]} / ${CPU[limit]}" | bc -l)"
    done
done
echo "ratio: against djpeg|cjpeg on the same files; every tool two files at a time"
