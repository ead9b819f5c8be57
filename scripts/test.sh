#!/bin/bash
# Builds Marquetta and runs every test twice: a normal debug build, then a
# build under AddressSanitizer and UndefinedBehaviorSanitizer.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --test || exit 1

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
status=0
for preset in dev asan; do
    echo "=== $preset build"
    if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j"$jobs"; then
        echo "=== $preset build failed"
        exit 1
    fi
    echo "=== $preset tests"
    ctest --preset "$preset" -j"$jobs" || status=1
done
exit $status
