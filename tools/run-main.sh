#!/bin/sh
# Starts the most complete program of the build on the sample installation.
BUILD=${1:-build}
[ $# -gt 0 ] && shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
version() { sed -n 's/^[Vv][Ee][Rr] *= *//p' "$BUILD/install/ver.ini" 2>/dev/null | tr -d '\r'; }
# The platform client logs in to the hall server stand-in on 127.0.0.1:9527, which runs on a
# working copy of the sample state (kept in the build folder, so new accounts stay) and is
# ended once the client ends. The launcher is not started here: it updates and starts the
# platform client in the background.
if [ -x "$BUILD/install/wendrel" ] && [ -x "$BUILD/bin/qx-hallpeer" ]; then
  state="$BUILD/hallpeer.state"
  [ -f "$state" ] || cp "$ROOT/data/hallpeer/hall.state" "$state"
  "$BUILD/bin/qx-hallpeer" --port 9527 --state "$state" &
  peer=$!
  trap 'kill $peer 2>/dev/null' INT TERM
  ver=$(version)
  (cd "$BUILD/install" && ./wendrel "$ver")
  rc=$?
  kill $peer 2>/dev/null
  wait $peer 2>/dev/null
  exit $rc
fi
for prog in wendrel tolmar; do
  if [ -x "$BUILD/install/$prog" ]; then
    ver=$(version)
    cd "$BUILD/install" && exec "./$prog" "$ver"
  fi
done
if [ -x "$BUILD/bin/qx-engine-demo" ]; then
  exec "$BUILD/bin/qx-engine-demo" --install "$BUILD/install" "$@"
fi
echo "nothing to run yet"
