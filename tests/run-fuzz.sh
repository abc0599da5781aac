#!/bin/sh
# run-fuzz.sh PROGRAM RUNS SEEDS...: one fuzz target as a test of the suite. The seeds are
# replayed, then RUNS inputs are made from a fixed random seed into an empty scratch corpus, so
# every run takes the same path. The time limit per input is one no correct input comes near.
# Two things would still move the path from run to run: the corpus folder is re-read on a timer
# (-reload=0 turns that off), and randomised address-space layout changes what code that hashes
# or orders by address does, and with it the coverage the fuzzer steers by (setarch -R turns it
# off where the system lets a process do so).
# Leaks are looked for once, when the program ends (the address checker's own check), not after
# each input: libFuzzer runs an input again and scans the whole heap whenever it allocated more
# than it freed, which the targets whose windows keep what a message brought do on most inputs
# (the game window's dispatch spent half its time there). A leak still fails the test, with the
# leaked blocks' stacks; `make fuzz` keeps the check per input, which names the input.
set -e
program=$1
runs=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
exec_dir=$(pwd)
fixed_layout=
if setarch -R true 2>/dev/null; then fixed_layout="setarch -R"; fi
$fixed_layout "$program" -seed=1 -runs="$runs" -reload=0 -detect_leaks=0 -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$exec_dir/$(basename "$program")-" "$scratch" "$@"
