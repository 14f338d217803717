#!/bin/sh
# Runs the windowed game under a virtual display on the software renderer,
# frames of DT seconds, then checks the screenshots it wrote (KIND=FILE,
# relative to OUT). Exit 77 (skipped) without xvfb-run.
set -eu
game=$1 check=$2 script=$3 out=$4 assets=$5 dt=$6
shift 6
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing (Debian package xvfb): the windowed test cannot run"
    exit 77
fi
mkdir -p "$out"
rm -rf "$out/data" "$out"/*.png
cd "$out"
env TILLMARK_ASSETS="$assets" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x720x24" "$game" --data-dir "$out/data" --dt "$dt" --script "$script"
"$check" "$@"
