#!/bin/sh
# One fuzz run: FUZZER over the repository's CORPUS (seeds and every case a
# crash ever came from), for the limit given (-runs=N or -max_total_time=S).
# Inputs it finds go to WORK, crash cases to WORK/crashes; the repository's
# corpus is only read.
set -eu
fuzzer=$1 corpus=$2 work=$3 limit=$4
# A run of a fixed number of inputs starts afresh, so that it is the same run each time.
case $limit in -runs=*) rm -rf "$work" ;; esac
mkdir -p "$work/corpus" "$work/crashes"
# Under AddressSanitizer a process keeps the memory of its largest inputs (a
# scene near the load budget takes a few hundred MB), so a long run's resident
# size grows past the default limit of 2 GB without anything leaking.
exec "$fuzzer" "$limit" -seed="${FUZZ_SEED:-1}" -timeout=120 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$work/corpus" "$corpus"
