#!/usr/bin/env bash
# Builds VELPRO and starts it: on the built-in test pattern when no camera is present,
# under a virtual display when no display is set.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVP_BUILD_TESTS=OFF
cmake --build "$top/build" --parallel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$top/build/bin/VELPRO" "$@"
fi
exec "$top/build/bin/VELPRO" "$@"
