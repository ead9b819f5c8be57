#!/bin/bash
# Builds the fuzz targets with clang and libFuzzer (the `fuzz` preset) and runs
# each for MINUTES minutes (default 10), one after another:
#
#     bash scripts/fuzz.sh [MINUTES] [TARGET...]
#
# TARGET is jpeg_decoder, bmp_decoder, pdf_probe, ini_file, jpeg_block_stamp,
# jpeg_entropy_splice, png_decoder, tiff_decoder, webp_decoder or heif_decoder
# (default: all).
# The committed seeds in fuzz/corpus/<target> are read, never changed; inputs
# that reach new code are kept in build/fuzz/corpus/<target> for the next run.
# A crash, leak or hang leaves its input in build/fuzz/findings/<target>/ and
# makes the script end with status 1 after the remaining targets have run.
set -euo pipefail

minutes="${1:-10}"
if ! [[ "$minutes" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [MINUTES] [TARGET...]  (MINUTES a whole number from 1)" >&2
    exit 2
fi
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(jpeg_decoder bmp_decoder pdf_probe ini_file jpeg_block_stamp jpeg_entropy_splice
        png_decoder tiff_decoder webp_decoder heif_decoder)
fi

cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# clang and its libFuzzer runtime are needed here only, not for the normal build.
missing=()
for p in clang libclang-rt-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
status=0
for target in "${targets[@]}"; do
    corpus="build/fuzz/corpus/$target"
    findings="build/fuzz/findings/$target"
    mkdir -p "$corpus" "$findings"
    echo "== $target: $minutes minutes"
    if ! "build/fuzz/fuzz/fuzz_$target" -max_total_time=$((minutes * 60)) -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "fuzz/corpus/$target"; then
        echo "== $target: finding in $findings" >&2
        status=1
    fi
done
exit $status
