#!/usr/bin/env bash
# Builds the game (release) and starts it: `./run.sh [ARGS]` passes ARGS to
# breachline (see `./run.sh --help`).
set -euo pipefail
cd "$(dirname "$0")"

headless=0
for arg in "$@"; do
  case "$arg" in
    # A screenshot can render off-screen; help and validate need no window.
    --headless|--help|-h|validate|--screenshot|--screenshot=*) headless=1 ;;
  esac
done
if [[ $headless -eq 0 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: no display here; use ./run.sh --headless, or xvfb-run ./run.sh for a window on a virtual screen" >&2
  exit 1
fi

./scripts/bootstrap.sh
# Build output only when something fails.
if ! log=$(cmake --preset release 2>&1 && cmake --build --preset release -j "$(nproc)" --target breachline 2>&1); then
  echo "$log" >&2
  echo "run.sh: the build failed" >&2
  exit 1
fi
exec build/release/src/app/breachline "$@"
