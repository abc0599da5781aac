#!/bin/sh
# Starts the most complete program of the build on the sample installation.
#   sh tools/run-main.sh [BUILD] [--check]
# The platform client logs in to the hall server stand-in on 127.0.0.1:9527, which runs on a
# working copy of the sample state (kept in the build folder, so new accounts stay). Beside it:
# an update server stand-in (qx-httppeer on a free port, named by the installation's update.ini)
# that serves the installed card game's version descriptor naming no package, so that a card-game
# tile runs `launch`, which finds the game current, and the hall asks to enter the room; and the
# game server stand-in qx-gamepeer on 127.0.0.1:9529, which the hall peer's answer to that request
# names, so that the hall starts the card game against it. Every peer is ended once the client ends.
# The launcher is not started here: it updates and starts the platform client in the background.
# The programs run from a working copy of the build's installation (BUILD/run/install), refreshed
# from it each time: what they write there (the saved accounts, settings, update.ini) stays out of
# the installation the tests run.
#
# --check starts the peers on free ports, waits until each has answered (the descriptor fetched
# over HTTP), prints "ready hall H update U game G" and ends them again, without the client.
BUILD=${1:-build}
[ $# -gt 0 ] && shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CHECK=0
if [ "${1:-}" = "--check" ]; then
  CHECK=1
  shift
fi
version() { sed -n 's/^[Vv][Ee][Rr] *= *//p' "$1" 2>/dev/null | tr -d '\r'; }

PIDS=""
stop_peers() {
  for p in $PIDS; do kill "$p" 2>/dev/null; done
  for p in $PIDS; do wait "$p" 2>/dev/null; done
  PIDS=""
}

# The port peer $2 printed into file $1 ("port N" or "N"), waiting for it while the peer runs, at
# most about 30 s (a new process on a busy machine may take seconds to load its libraries).
peer_port() {
  i=0
  while [ $i -lt 300 ]; do
    port=$(sed -n 's/^\(port \)\{0,1\}\([0-9][0-9]*\)$/\2/p' "$1" 2>/dev/null | head -n 1)
    [ -n "$port" ] && { echo "$port"; return 0; }
    kill -0 "$2" 2>/dev/null || return 1
    i=$((i + 1))
    sleep 0.1
  done
  return 1
}

# The peers: hall server, update server for the card game, game server. Their output and the
# descriptor live in BUILD/run.
start_peers() {
  hall_port=$1
  game_port=$2
  run="$BUILD/run"
  mkdir -p "$run"
  state="$BUILD/hallpeer.state"
  [ -f "$state" ] || cp "$ROOT/data/hallpeer/hall.state" "$state"
  # The game server first: the hall peer's room-entry answers name it, and both hand the demo
  # account (10001, nickname "Player") one token made for this run. The hall peer also sends a
  # prize pool and the gold ranking after the login, and three lucky draws a login.
  token=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  GAME_PORT=""
  if [ -x "$BUILD/bin/qx-gamepeer" ]; then
    "$BUILD/bin/qx-gamepeer" --port "$game_port" --user 10001 --nickname Player --token "$token" --rewards >"$run/gamepeer.out" 2>&1 &
    game_pid=$!
    PIDS="$PIDS $game_pid"
    GAME_PORT=$(peer_port "$run/gamepeer.out" "$game_pid") || { echo "the game peer did not start: $(cat "$run/gamepeer.out")"; return 1; }
  fi
  if [ -n "$GAME_PORT" ]; then
    "$BUILD/bin/qx-hallpeer" --port "$hall_port" --state "$state" --game-server "127.0.0.1:$GAME_PORT" --token "$token" --pool 1888888 --draws 3 >"$run/hallpeer.out" 2>&1 &
  else
    "$BUILD/bin/qx-hallpeer" --port "$hall_port" --state "$state" --draws 3 >"$run/hallpeer.out" 2>&1 &
  fi
  hall_pid=$!
  PIDS="$PIDS $hall_pid"
  # The card game of the room list (its first game id) at its installed version.
  gid=$(grep -o 'gid="[1-9][0-9]*"' "$BUILD/install/ini/room_info.xml" 2>/dev/null | head -n 1 | tr -dc '0-9')
  gver=$(version "$BUILD/install/games/tolmar/ver.ini")
  DESCRIPTOR=""
  if [ -n "$gid" ] && [ -n "$gver" ] && [ -x "$BUILD/bin/qx-httppeer" ]; then
    DESCRIPTOR="/quarn_manage/xml/publish/$gid/$gver.xml"
    printf '<?xml version="1.0"?>\r\n<info na="" n="0"/>\r\n' >"$run/descriptor.xml"
    # The body file is named relative to the peer's folder (a name starting with "/" is a path).
    (cd "$run" && exec "$BUILD/bin/qx-httppeer" 127.0.0.1 0 "$DESCRIPTOR" serve descriptor.xml >httppeer.out 2>&1) &
    update_pid=$!
    PIDS="$PIDS $update_pid"
  fi
  HALL_PORT=$(peer_port "$run/hallpeer.out" "$hall_pid") || { echo "the hall peer did not start: $(cat "$run/hallpeer.out")"; return 1; }
  UPDATE_PORT=""
  if [ -n "$DESCRIPTOR" ]; then
    UPDATE_PORT=$(peer_port "$run/httppeer.out" "$update_pid") || { echo "the update peer did not start: $(cat "$run/httppeer.out")"; return 1; }
    # The launcher asks the ten update servers of update.ini: all of them this peer.
    {
      printf '[Update]\r\nPort=%s\r\n' "$UPDATE_PORT"
      for n in 1 2 3 4 5 6 7 8 9 10; do printf 'Server%s=127.0.0.1\r\n' "$n"; done
    } >"$INST/update.ini"
  fi
  return 0
}

BUILD=$(cd "$BUILD" 2>/dev/null && pwd) || { echo "no build folder"; exit 1; }
INST="$BUILD/run/install"
mkdir -p "$INST"

if [ $CHECK -eq 1 ]; then
  [ -x "$BUILD/bin/qx-hallpeer" ] || { echo "no hall peer in $BUILD"; exit 1; }
  trap 'stop_peers; exit 1' INT TERM
  rc=0
  if start_peers 0 0; then
    if [ -z "$UPDATE_PORT" ]; then
      echo "no update peer (no installed card game or no qx-httppeer)"
      rc=1
    elif ! curl -sf --max-time 10 "http://127.0.0.1:$UPDATE_PORT$DESCRIPTOR" | grep -q 'na="" n="0"'; then
      echo "the update peer does not serve $DESCRIPTOR"
      rc=1
    else
      echo "ready hall $HALL_PORT update $UPDATE_PORT game ${GAME_PORT:-none}"
    fi
  else
    rc=1
  fi
  stop_peers
  exit $rc
fi

if [ -x "$BUILD/install/wendrel" ] && [ -x "$BUILD/bin/qx-hallpeer" ]; then
  trap 'stop_peers; exit 1' INT TERM
  cp -a "$BUILD/install/." "$INST/" || exit 1
  if ! start_peers 9527 9529; then
    stop_peers
    exit 1
  fi
  ver=$(version "$INST/ver.ini")
  (cd "$INST" && ./wendrel "$ver")
  rc=$?
  stop_peers
  exit $rc
fi
for prog in wendrel tolmar; do
  if [ -x "$BUILD/install/$prog" ]; then
    cp -a "$BUILD/install/." "$INST/" || exit 1
    ver=$(version "$INST/ver.ini")
    cd "$INST" && exec "./$prog" "$ver"
  fi
done
if [ -x "$BUILD/bin/qx-engine-demo" ]; then
  exec "$BUILD/bin/qx-engine-demo" --install "$BUILD/install" "$@"
fi
echo "nothing to run yet"
