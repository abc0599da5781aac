#!/bin/sh
# run-fuzz.sh PROGRAM RUNS SEEDS...: one fuzz target as a test of the suite. The seeds are
# replayed, then RUNS inputs are made from a fixed random seed into an empty scratch corpus, so
# every run takes the same path. The time limit per input is one no correct input comes near.
set -e
program=$1
runs=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
exec_dir=$(pwd)
"$program" -seed=1 -runs="$runs" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$exec_dir/$(basename "$program")-" "$scratch" "$@"
