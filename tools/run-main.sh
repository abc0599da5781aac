#!/bin/sh
# Starts the most complete program of the build on the sample installation.
BUILD=${1:-build}
[ $# -gt 0 ] && shift
# The launcher is not started here: it updates and starts the platform client in the background.
for prog in wendrel tolmar; do
  if [ -x "$BUILD/install/$prog" ]; then
    cd "$BUILD/install" && exec "./$prog" "$(sed -n 's/^[Vv][Ee][Rr] *= *//p' ver.ini 2>/dev/null | tr -d '\r')"
  fi
done
if [ -x "$BUILD/bin/qx-engine-demo" ]; then
  exec "$BUILD/bin/qx-engine-demo" --install "$BUILD/install" "$@"
fi
echo "nothing to run yet"
