#!/usr/bin/env bash
# The game's command line from outside: values that make no sense are refused
# with exit 2 before anything runs, an unreadable script is an error, and a
# stop signal flushes the preferences and ends the run cleanly.
set -u
game=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
fail=0
expect_code() {
    local want=$1; shift
    "$game" --headless --data-dir "$data" "$@" </dev/null >/dev/null 2>&1
    local got=$?
    if [ "$got" -ne "$want" ]; then echo "FAIL: tillmark $* exited $got, expected $want"; fail=1; fi
}
expect_code 2 --seed -1
expect_code 2 --seed ""
expect_code 2 --seed 4294967296
expect_code 2 --seed 12x
expect_code 2 --script ""
expect_code 2 --data-dir ""
expect_code 2 --dt 1e-300
expect_code 2 --dt nan
expect_code 2 --dt inf
expect_code 2 --dt
expect_code 2 --script "$data"          # a folder
expect_code 2 --script "$data/none.txt" # not there
expect_code 0 --seed 4294967295 --dt 0.0001 --script -
expect_code 2 --ads
expect_code 2 --ads primary
expect_code 2 --ads tertiary=fill:0.5
expect_code 2 --ads primary=fill:1.5
expect_code 2 --ads secondary=latency:-1
expect_code 2 --ads primary=speed:2
expect_code 0 --ads primary=fill:0.5,latency:0 --ads secondary=fill:0 --script -

# The settings reach the networks: with no fill, the start-up's video never loads.
cat > "$data/nofill.txt" <<'EOF'
load AdvertTest
seconds 4
expect log "HandleRewardedAdFailedToLoad event received with message: "
EOF
if ! "$game" --headless --data-dir "$data" --ads primary=fill:0 --script "$data/nofill.txt" >/dev/null 2>&1; then
    echo "FAIL: --ads primary=fill:0 did not reach the primary network"; fail=1
fi

# A closed standard input is not an empty script.
"$game" --headless --data-dir "$data" --script - <&- >/dev/null 2>&1
code=$?
if [ "$code" -ne 2 ]; then echo "FAIL: a closed standard input exited $code, expected 2"; fail=1; fi

# SIGTERM and SIGINT in the middle of a long run: exit 0, the value written
# before is on disk for the next run.
for sig in TERM INT; do
    printf 'set pref int stopped%s 7\nframes 100000000\n' "$sig" > "$data/long.txt"
    "$game" --headless --data-dir "$data" --script "$data/long.txt" >/dev/null 2>&1 &
    pid=$!
    sleep 1
    kill -"$sig" "$pid"
    wait "$pid"
    code=$?
    if [ "$code" -ne 0 ]; then echo "FAIL: SIG$sig exited $code, expected 0"; fail=1; fi
    if ! echo "expect pref stopped$sig == 7" | "$game" --headless --data-dir "$data" --script - >/dev/null 2>&1; then
        echo "FAIL: the value written before SIG$sig was not flushed"; fail=1
    fi
done
[ "$fail" -eq 0 ] && echo "ok: options and stop signals"
exit "$fail"
