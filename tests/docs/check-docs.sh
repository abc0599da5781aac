#!/bin/sh
# Reads README.md and docs/*.md and checks that what they name exists:
#   - every relative link and picture ([text](target)) names a file of the tree;
#   - every path of the tree in a code span or a command (platform/..., tools/..., docs/...)
#     exists (a name with a * matches at least one file; <placeholders> are left out);
#   - every `make TARGET` is a target of the Makefile;
#   - every program written as build/bin/NAME or `qx-NAME` is built by the tree, and every
#     long option shown beside a local server's name is one its source reads.
#   check-docs.sh SOURCE-FOLDER
# Prints one line per fault and ends with 1 when there was one.
SRC=${1:?usage: check-docs.sh SOURCE-FOLDER}
cd "$SRC" || exit 2
faults=0
fault() {
  echo "$1: $2"
  faults=$((faults + 1))
}
PAGES="README.md $(ls docs/*.md 2>/dev/null)"
[ -f README.md ] || { echo "no README.md in $SRC"; exit 1; }

# The programs the tree builds: the names given to add_executable and to the test helper that
# makes a test program.
PROGRAMS=$(grep -rhoE --include=CMakeLists.txt --exclude-dir='build*' '(add_executable|qx_add_gtest)\([A-Za-z0-9_.-]+' . 2>/dev/null | sed 's/.*(//' | sort -u)
# The long options the local servers read: "PROGRAM --option" lines.
OPTIONS=$(for prog in gamepeer hallpeer fakeplatform httppeer; do
  grep -rhoE -- '"--[a-z][a-z-]*"' "tools/$prog" | tr -d '"' | sed "s/^/$prog /"
done | sort -u)
# The Makefile's targets.
TARGETS=$(sed -n 's/^\([a-z][a-z-]*\):.*/\1/p' Makefile)
TOP="platform|engine|toolkit|netclient|client|hall|cardgame|launcher|data|tools|tests|bench|docs|cmake"

for page in $PAGES; do
  dir=$(dirname "$page")
  # Links: [text](target) and ![alt](target), anchors and web addresses left out.
  for target in $(grep -oE '\]\([^) ]+\)' "$page" | sed 's/^](//; s/)$//; s/#.*//'); do
    case $target in http://* | https://* | mailto:* | "") continue ;; esac
    [ -e "$dir/$target" ] || fault "$page" "link to a missing file: $target"
  done
  # Code: the code spans and the indented command lines.
  code=$( (grep -oE '`[^`]+`' "$page" | tr -d '`'; grep -E '^    ' "$page") )
  # Paths of the tree.
  for path in $(printf '%s\n' "$code" | grep -oE "(^|[ (\"=])(\./)?($TOP)/[A-Za-z0-9_./*+-]*" | sed -E 's/^[ ("=]//; s#^\./##; s/[.,:;]+$//'); do
    case $path in *"<"* | *">"*) continue ;; esac
    # Folders the build makes are not in the tree.
    case $path in build/* | build-asan/* | tests/TestPaths.h) continue ;; esac
    case $path in
    *"*"*)
      # shellcheck disable=SC2086
      set -- $path
      [ -e "$1" ] || fault "$page" "no file matches $path"
      ;;
    *) [ -e "$path" ] || fault "$page" "missing path: $path" ;;
    esac
  done
  # Make targets.
  for target in $(printf '%s\n' "$code" | grep -oE '(^|[^A-Za-z])make [a-z][a-z-]*' | sed 's/.*make //' | sort -u); do
    printf '%s\n' "$TARGETS" | grep -qx "$target" || fault "$page" "no make target $target"
  done
  # Programs: build/bin/NAME and the qx- tools; a name ending in "_" is a family (bench_*).
  names=$( (printf '%s\n' "$code" | grep -oE 'build/bin/[A-Za-z0-9_-]+' | sed 's#build/bin/##'
    printf '%s\n' "$code" | grep -oE '(^|[^A-Za-z0-9_/-])qx-[a-z0-9-]+' | sed 's/^[^q]*//') | grep -v '_$' | sort -u)
  for name in $(printf '%s\n' "$names" | grep -vxF "$PROGRAMS"); do
    fault "$page" "no program $name is built"
  done
  # A local server's long options: each "qx-NAME ... --option" on one line of code must be one
  # that program's source reads.
  wanted=$(printf '%s\n' "$code" | grep -oE 'qx-(gamepeer|hallpeer|fakeplatform|httppeer)[^|;&]*' | while read -r line; do
    prog=$(printf '%s' "$line" | sed -E 's/^qx-([a-z]+).*/\1/')
    printf '%s' "$line" | grep -oE -- '--[a-z][a-z-]*' | sed "s/^/$prog /"
  done | sort -u)
  for pair in $(printf '%s\n' "$wanted" | grep -vxF "$OPTIONS" | tr ' ' ':'); do
    fault "$page" "qx-${pair%%:*} does not read ${pair#*:}"
  done
done
[ $faults -eq 0 ] && echo "README.md and docs/: every link, path, make target, program and option found" && exit 0
echo "$faults fault(s)"
exit 1
