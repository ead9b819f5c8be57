#!/bin/bash
# Builds Marquetta in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target marquetta marquetta-batch

program=build/release/src/marquetta
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "Marquetta is built ($program), but there is no display to show its window."
    echo "Start it under a virtual display with:"
    echo "    apt-get install -y xvfb xauth && xvfb-run -a $program"
    echo "or stamp pictures without a display with build/release/src/marquetta-batch --help"
    exit 1
fi
exec "$program" "$@"
