#!/bin/bash
# marquetta-batch --jpeg keep on one 12 MP photo-like JPEG, the mark at the
# bottom right (the whole scan before it is walked) and at the top left, on
# the plain file and on a copy with a restart marker every MCU row; beside the
# `djpeg | cjpeg -quality 100` floor and `cp`. Prints the best wall and CPU
# time (user + system) of REPEAT runs of each, as seconds and as a ratio to
# the floor, and the keep results' size against the source's.
# Give BATCH (a marquetta-batch binary, default the release build's) to
# compare builds, for example the commit before the splice and this one.
# usage: bench/jpeg-keep-splice.sh [BATCH=build/release/src/marquetta-batch] [JPEG] [REPEAT=5]
# Without JPEG it takes img01.jpg of the shared corpus (make-corpus.sh), or
# else makes a photo-like 4000 x 3000 picture with bench_make_photos and
# codes it at quality 90, 4:2:0, as the corpus is.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BATCH=${1:-$HERE/../build/release/src/marquetta-batch}
JPEG=${2:-}
REPEAT=${3:-5}
[ -x "$BATCH" ] || { echo "build marquetta-batch in Release first: $BATCH" >&2; exit 1; }
for tool in djpeg cjpeg jpegtran; do
    command -v $tool > /dev/null || { echo "needs $tool (libjpeg-turbo-progs)" >&2; exit 1; }
done

WORK=$(mktemp -d "${WORK_ROOT:-/tmp}/jpeg-keep-splice.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
: > "$WORK/empty.ini"
if [ -z "$JPEG" ] && [ -f /tmp/bench-corpus/12mp/img01.jpg ]; then JPEG=/tmp/bench-corpus/12mp/img01.jpg; fi
if [ -z "$JPEG" ]; then
    MAKE=$(dirname "$BATCH")/../bench/bench_make_photos
    [ -x "$MAKE" ] || { echo "build bench_make_photos, or give a JPEG" >&2; exit 1; }
    "$MAKE" "$WORK/made" 1 4000 3000
    djpeg "$WORK/made/p00000.jpg" | cjpeg -quality 90 -sample 2x2 > "$WORK/photo.jpg"
else
    cp "$JPEG" "$WORK/photo.jpg"
fi
jpegtran -copy all -restart 1 "$WORK/photo.jpg" > "$WORK/restart.jpg"
SOURCE_BYTES=$(stat -c %s "$WORK/photo.jpg")

# best "wall cpu" of REPEAT runs of CMD...
best() {
    local i out best_wall=999999 best_cpu=999999
    for i in $(seq "$REPEAT"); do
        rm -f "$WORK"/*_wtm.jpg "$WORK/out.jpg"
        out=$(/usr/bin/time -f "%e %U %S" "$@" 2>&1 >/dev/null | tail -1)
        best_wall=$(echo "$out $best_wall" | awk '{w = $1; print (w < $4 ? w : $4)}')
        best_cpu=$(echo "$out $best_cpu" | awk '{c = $2 + $3; print (c < $4 ? c : $4)}')
    done
    echo "$best_wall $best_cpu"
}

keep() {
    best "$BATCH" --settings "$WORK/empty.ini" --font "DejaVu Sans" --text "(c) example.com 2026" \
        --size 68 --border 2 --place "$2" --format jpg --backup --quiet --jpeg keep "$1"
}

floor=$(best sh -c "djpeg '$WORK/photo.jpg' | cjpeg -quality 100 > '$WORK/out.jpg'")
report() {
    echo "$1 $2 $floor" | awk '{printf "%-34s wall %6.3f s (%.2fx)  cpu %6.3f s (%.2fx)\n", $1, $2, $2 / $4, $3, $3 / $5}'
}
report floor "$floor"
report cp "$(best cp "$WORK/photo.jpg" "$WORK/out.jpg")"
report keep,bottom-right "$(keep "$WORK/photo.jpg" bottom-right)"
RESULT_BYTES=$(stat -c %s "$WORK/photo_wtm.jpg")
report keep,top-left "$(keep "$WORK/photo.jpg" top-left)"
report keep,restart-rows,bottom-right "$(keep "$WORK/restart.jpg" bottom-right)"
echo "$RESULT_BYTES $SOURCE_BYTES" | awk '{printf "keep result %d bytes, source %d bytes (%.4fx)\n", $1, $2, $1 / $2}'
