#!/bin/sh
# Compiler launcher of the tests' own files in a g++ build (QX_TEST_CLANG in tests/CMakeLists.txt):
# the compilation runs with clang++ in place of the build's g++, through the compiler cache when
# the build has one.
#   clang-test-compile.sh CLANGXX [CCACHE] GXX ARGS...
# The precompiled test header is written with its header included by the compiler proper: the
# driver would otherwise read the header's last build in its place.
clangxx=$1
shift
cache=
case $1 in
  *ccache) cache=$1; shift ;;
esac
shift
case " $* " in
  *" c++-header "*) header=1 ;;
  *) header= ;;
esac
if [ -n "$header" ]; then
  count=$#
  while [ "$count" -gt 0 ]; do
    arg=$1
    shift
    count=$((count - 1))
    if [ "$arg" = -include ] && [ "$count" -gt 0 ]; then
      set -- "$@" -Xclang -include -Xclang "$1"
      shift
      count=$((count - 1))
    else
      set -- "$@" "$arg"
    fi
  done
fi
exec $cache "$clangxx" "$@"
