#!/bin/sh
# The score board screen's scenario against tillmark-board as a process of its
# own, reached the way a player points the game at a shared board: with
# TILLMARK_BOARD_PRIVATE_URL. The service runs with its development code, and
# both logs (the game's with its information lines) go into the folder that
# board_logs_hold_no_private_code searches for that code after the suite.
#   shared_board_test.sh GAME BOARD SCRIPT ASSETS WORK LOGS
set -eu
game=$1 board=$2 script=$3 assets=$4 work=$5 logs=$6
code=tillmark_development_private_code_not_secret
rm -rf "$work"
mkdir -p "$work" "$logs"
service_log="$logs/shared-board-service-$$.log"
game_log="$logs/shared-board-game-$$.log"

env -u TILLMARK_BOARD_PRIVATE_CODE -u TILLMARK_BOARD_PRIVATE_CODE_FILE \
    "$board" --port 0 --data-dir "$work/board" 2>"$service_log" &
service=$!
trap 'kill -TERM $service 2>/dev/null || true; wait $service 2>/dev/null || true' EXIT

port=
for _ in $(seq 400); do
    port=$(sed -n 's/.*msg=listening .*port=\([0-9]*\).*/\1/p' "$service_log")
    [ -n "$port" ] && break
    kill -0 "$service" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$port" ]; then
    echo "tillmark-board did not start:"
    cat "$service_log"
    exit 1
fi

status=0
env TILLMARK_ASSETS="$assets" TILLMARK_LOG=1 TILLMARK_BOARD_PRIVATE_URL="http://127.0.0.1:$port/$code" \
    "$game" --headless --data-dir "$work/game" --script "$script" >"$game_log" 2>&1 || status=$?
cat "$game_log"
exit $status
