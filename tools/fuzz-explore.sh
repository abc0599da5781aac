#!/bin/sh
# fuzz-explore.sh BUILD SECONDS: open-ended fuzzing (`make fuzz`). Every fuzz target of the
# sanitizer build folder BUILD runs for SECONDS from a random seed, keeping what it learns in
# BUILD/fuzz-corpus/<target>/ across runs. A crash, leak or slow input is written to
# BUILD/fuzz-finds/<target>-...; copy it into the target's seed folder (tests/.../seeds/...) once
# it is mended, so that the suite replays it ever after.
set -u
build=$1
seconds=$2
list="$build/fuzz-targets.txt"
[ -s "$list" ] || { echo "no fuzz targets listed in $list" >&2; exit 1; }
mkdir -p "$build/fuzz-finds"
failed=0
while read -r target seeds; do
    [ -n "$target" ] || continue
    corpus="$build/fuzz-corpus/$target"
    mkdir -p "$corpus"
    echo "== $target ($seconds s)"
    if ! "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$build/fuzz-finds/$target-" "$corpus" "$seeds"; then
        echo "== $target found something: see $build/fuzz-finds/" >&2
        failed=1
    fi
done < "$list"
exit $failed
