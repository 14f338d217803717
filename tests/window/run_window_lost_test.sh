#!/bin/sh
# The windowed game loses its window to another X client (destroyed, or its
# connection cut) under a virtual display. The game ends, and a headless run
# on the same data folder must find the value set just before: the game saved
# it on the way out. Exit 77 (skipped) without xvfb-run.
set -eu
game=$1 loss=$2 mode=$3 script=$4 out=$5 assets=$6
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing (Debian package xvfb): the windowed test cannot run"
    exit 77
fi
rm -rf "$out"
mkdir -p "$out"
cat >"$out/lose.sh" <<END
"$game" --data-dir "$out/data" --dt 0.0001 --script "$script" & game=\$!
"$loss" $mode Tillmark 60 || kill \$game
wait \$game && echo "the game went on without its window" && exit 1
exit 0
END
env TILLMARK_ASSETS="$assets" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x720x24" sh "$out/lose.sh"
echo 'expect pref windowlost == 7' >"$out/check.txt"
env TILLMARK_ASSETS="$assets" "$game" --headless --data-dir "$out/data" --script "$out/check.txt"
