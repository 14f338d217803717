#!/bin/sh
# Runs the windowed game under a virtual display on the software renderer,
# then checks the screenshots it wrote.
#   run_screenshot_test.sh GAME CHECK SCRIPT OUT ASSETS CHECK-ARGUMENTS...
# The game runs in OUT with a fresh data folder; the checker's arguments name
# files in OUT. Exit 77 (skipped) without xvfb-run.
set -eu
game=$1 check=$2 script=$3 out=$4 assets=$5
shift 5
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing (Debian package xvfb): the windowed test cannot run"
    exit 77
fi
rm -rf "$out"
mkdir -p "$out/screens"
cd "$out"
env TILLMARK_ASSETS="$assets" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x720x24" "$game" --data-dir "$out/data" --dt "${SCREENSHOT_DT:-0.016666666666666666}" --script "$script"
"$check" "$@"
