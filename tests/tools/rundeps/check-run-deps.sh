#!/bin/sh
# Checks that the target run_deps (what `make run` builds) builds every program a run needs:
#   - each server stand-in tools/run-main.sh starts (start_peer NAME FOLDER "$BUILD/bin/PROGRAM");
#   - each program of tools/ that its build copies into the installation (the programs the
#     installed clients start, such as the round record's uploader).
#   check-run-deps.sh SOURCE-FOLDER BUILD-FOLDER
# Prints one line per missing program and ends with 1 when one was missing.
SRC=${1:?usage: check-run-deps.sh SOURCE-FOLDER BUILD-FOLDER}
BUILD=${2:?usage: check-run-deps.sh SOURCE-FOLDER BUILD-FOLDER}
[ -f "$BUILD/build.ninja" ] || { echo "no build.ninja in $BUILD"; exit 2; }
inputs=$(ninja -C "$BUILD" -t query run_deps) || { echo "no target run_deps in $BUILD"; exit 1; }
peers=$(sed -n 's/^[[:space:]]*start_peer [a-z]* [^ ]* "\$BUILD\/bin\/\([A-Za-z0-9_.-]*\)".*/\1/p' "$SRC/tools/run-main.sh" | sort -u)
[ -n "$peers" ] || { echo "tools/run-main.sh starts no server stand-in from \$BUILD/bin"; exit 1; }
installed=$(cat "$SRC"/tools/*/CMakeLists.txt |
  sed -n 's/.*copy_if_different \$<TARGET_FILE:\([A-Za-z0-9_.-]*\)> \${_install}\/.*/\1/p' | sort -u)
missing=0
for prog in $peers $installed; do
  if ! printf '%s\n' "$inputs" | grep -qx "[[:space:]]*bin/$prog"; then
    echo "run_deps does not build $prog"
    missing=$((missing + 1))
  fi
done
[ $missing -eq 0 ]
