#!/bin/sh
# Starts the most complete program of the build on the sample installation.
#   sh tools/run-main.sh [BUILD] [--check | --display]
# The platform is started as a user starts it: through `launch`, which asks the update server
# stand-in whether the installation is current and then starts the platform client (`wendrel`)
# with the installed version; it shows its window only while it downloads and installs an update
# (sh tools/publish-update.sh publishes one).
# The platform client logs in to the hall server stand-in on 127.0.0.1:9527, which runs on a
# working copy of the sample state (kept in the build folder, so new accounts and gold stay).
# Beside it: the update server stand-in (qx-httppeer on 127.0.0.1:8766, the port the built
# installation's update.ini names; the run's copy of update.ini names the port taken), which
# serves the site folder BUILD/update-site as it stands at each request: the platform's version
# descriptor, newinfo.xml and the room list room_info.xml that the platform's update asks for, and
# the installed card game's version descriptor, each naming no package until one is published; so
# that a card-game tile runs `launch`, which finds the game current, and the hall asks to enter the
# room. And the game server stand-in qx-gamepeer on 127.0.0.1:9529, which the hall peer's answer
# to that request names, so that the hall starts the card game against it. The hall and game
# peers share the state file: every account the hall knows plays with the token the hall handed
# it at its login, and each round's settlement goes to the account's gold, which the hall then
# shows (in a gold room the coins carried to the table are out of it until the user leaves the
# table); between rounds the game peer waits for the client's ready request, so the break window
# shows. The game peer plays at a person's pace (--pace person: the calls after the deal's
# animation, robots thinking a second or two, the break counting down) and writes everything that
# changes an account (rewards, bets, prizes, cigarettes, the pool) to the state file at once, which
# the hall peer (--keep-figures: each account's lucky draw and the one pool kept there) shows. The
# game peer plays each room of the sample list by its type, so the points room's jump
# to its linked gold room logs in to it again and plays a gold room. An upload server stand-in (qx-httppeer on 127.0.0.1:8765, the game's default address)
# stores the record of a round the user reported in BUILD/run/uploads. Every peer is ended once
# the platform client (and the launcher) of the run ends.
# The programs run from a working copy of the build's installation (BUILD/run/install), refreshed
# from it each time (tools/refresh-install.sh: not while an update stopped half-way waits there
# for the launcher): what they write there (the saved accounts, settings, update.ini, installed
# updates) stays out of the installation the tests run. A failed update (a launcher of the run,
# the first or one an update installed, ends with its failure code) is told with what it means,
# and the run exits with that code (tools/run-launch.sh).
#
# Each peer's output goes to BUILD/run/NAME.out (NAME hallpeer, gamepeer, httppeer, uploadpeer)
# and what it sends and receives (the HTTP servers: each request and its answer) to
# BUILD/run/NAME.log. Before the
# client opens, the servers, their ports and the demo account are listed; a peer that stops while
# the client runs is reported with its last output, and BUILD/run/restart-NAME.sh starts it again
# on its port. A peer that does not start is named with its output, and the others are ended.
#
# --check starts the peers on free ports, waits until each has answered (what the platform's and
# the card game's updates ask for fetched over HTTP), prints "ready hall H update U game G" and
# ends them again, without the client. --display only says whether the platform's windows have a
# display (what make run asks before it builds anything): exit 0 when they have, else the message
# and exit 1.
BUILD=${1:-build}
[ $# -gt 0 ] && shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# A path as make run's messages name it: relative to the source folder, where make runs.
rel() { echo "${1#"$ROOT"/}"; }
CHECK=0
DISPLAY_ONLY=0
case "${1:-}" in
--check) CHECK=1; shift ;;
--display) DISPLAY_ONLY=1; shift ;;
esac
# The platform's programs end at once when no display is named (unless QX_HEADLESS=1 runs them
# headless); the launcher's exit would then read as a failed update.
if [ $CHECK = 0 ] && [ "${QX_HEADLESS:-}" != 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "make run: no display: DISPLAY is not set, and the platform's windows need one (run it in a desktop session, or as xvfb-run make run)"
  exit 1
fi
[ $DISPLAY_ONLY = 1 ] && exit 0
# Every path handed to a peer or written into a restart script is absolute: make passes the build
# folder as the Makefile spells it, relative to the folder make runs in, and the peers run in
# BUILD/run.
BUILD=$(cd "$BUILD" 2>/dev/null && pwd) || { echo "no build folder ${BUILD}"; exit 1; }
# The accounts' state file, made from the sample's when it is not there (QX_RUN_STATE names
# another, as tools/doc-pictures.sh does for a newcomer's first run; a relative one is read from
# the folder this runs in).
STATE=${QX_RUN_STATE:-$BUILD/hallpeer.state}
case $STATE in
/*) ;;
*) STATE=$(pwd)/$STATE ;;
esac
version() { sed -n 's/^[Vv][Ee][Rr] *= *//p' "$1" 2>/dev/null | tr -d '\r'; }

NAMES=""
# The pid a peer's starter recorded ("" when none runs).
peer_pid() { cat "$RUN/$1.pid" 2>/dev/null; }
stop_peers() {
  for n in $NAMES; do
    p=$(peer_pid "$n")
    [ -n "$p" ] && kill "$p" 2>/dev/null
  done
  for n in $NAMES; do
    p=$(peer_pid "$n")
    i=0
    while [ -n "$p" ] && kill -0 "$p" 2>/dev/null && [ $i -lt 50 ]; do
      sleep 0.1
      i=$((i + 1))
    done
    rm -f "$RUN/$n.pid"
  done
  wait 2>/dev/null
  NAMES=""
}

# A word quoted for the shell.
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# start_peer NAME FOLDER PROGRAM ARGS...: writes BUILD/run/restart-NAME.sh, which starts the peer in
# FOLDER with its output appended to NAME.out, records its pid in NAME.pid and, once it ends, its
# exit status in NAME.status; and runs it.
start_peer() {
  name=$1
  folder=$2
  shift 2
  script="$RUN/restart-$name.sh"
  {
    echo "#!/bin/sh"
    echo "# Starts $name again as make run started it (its output appended to $RUN/$name.out)."
    printf 'cd %s || exit 1\n' "$(quote "$folder")"
    printf 'rm -f %s\n' "$(quote "$RUN/$name.status")"
    printf '('
    for a in "$@"; do printf ' %s' "$(quote "$a")"; done
    printf ' </dev/null >>%s 2>&1 &\n' "$(quote "$RUN/$name.out")"
    printf ' echo $! >%s\n' "$(quote "$RUN/$name.pid")"
    printf ' wait $!\n'
    printf ' echo $? >%s\n' "$(quote "$RUN/$name.status")"
    printf ') >/dev/null 2>&1 &\n'
    printf 'i=0; while [ ! -s %s ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done\n' "$(quote "$RUN/$name.pid")"
  } >"$script"
  rm -f "$RUN/$name.out" "$RUN/$name.pid" "$RUN/$name.status"
  NAMES="$NAMES $name"
  sh "$script"
}

# The port peer NAME printed into NAME.out ("port N" or "N"), waiting for it while the peer runs, at
# most about 30 s (a new process on a busy machine may take seconds to load its libraries).
peer_port() {
  i=0
  while [ $i -lt 300 ]; do
    port=$(sed -n 's/^\(port \)\{0,1\}\([0-9][0-9]*\)$/\2/p' "$RUN/$1.out" 2>/dev/null | head -n 1)
    [ -n "$port" ] && { echo "$port"; return 0; }
    [ -f "$RUN/$1.status" ] && return 1
    i=$((i + 1))
    sleep 0.1
  done
  return 1
}

# What a peer said last (its output's last lines on one line).
last_words() { tail -n 3 "$RUN/$1.out" 2>/dev/null | tr '\n' ' ' | sed 's/ *$//'; }

# Names a peer that did not start, with what it said and what it exited with.
not_started() {
  st=$(cat "$RUN/$2.status" 2>/dev/null)
  echo "the $1 ($2) did not start${st:+ (exit status $st)}: $(last_words "$2")"
  case "$(last_words "$2")" in
  *"cannot listen"*) echo "  (is another make run still running? its servers hold the ports)" ;;
  esac
}

# The peers: game server, hall server, update server for the card game. Their output, logs and
# the descriptor live in BUILD/run.
start_peers() {
  hall_port=$1
  game_port=$2
  upload_port=$3
  update_port=$4
  mkdir -p "$RUN"
  state="$STATE"
  [ -f "$state" ] || cp "$ROOT/data/hallpeer/hall.state" "$state"
  # The game server first: the hall peer's room-entry answers name it. It takes the logins the
  # hall peer handed tokens to and writes the settlements to the accounts' gold (the state file).
  # The hall peer also sends a prize pool and the gold ranking after the login, and three lucky
  # draws a login; its heartbeat every 20 s, which the client answers, keeps a hall left alone
  # while a game runs from being dropped as silent (after 60 s). The own place in the game's ranking
  # starts at 12 and climbs by 7 a round, so that a ranking period that ends after a few rounds
  # certifies a place with a prize.
  GAME_PORT=""
  if [ -x "$BUILD/bin/qx-gamepeer" ]; then
    start_peer gamepeer "$RUN" "$BUILD/bin/qx-gamepeer" --port "$game_port" --hall-state "$state" --rewards \
      --break-waits --pace person --first-place 12 --room-list "$BUILD/install/ini/room_info.xml" --log "$RUN/gamepeer.log"
    GAME_PORT=$(peer_port gamepeer) || { not_started "game server" gamepeer; return 1; }
  fi
  if [ -n "$GAME_PORT" ]; then
    start_peer hallpeer "$RUN" "$BUILD/bin/qx-hallpeer" --port "$hall_port" --state "$state" \
      --game-server "127.0.0.1:$GAME_PORT" --pool 1888888 --draws 3 --keep-figures --heartbeat 20 --trace "$RUN/hallpeer.log"
  else
    start_peer hallpeer "$RUN" "$BUILD/bin/qx-hallpeer" --port "$hall_port" --state "$state" --draws 3 \
      --heartbeat 20 --trace "$RUN/hallpeer.log"
  fi
  # The update server's site: what the platform's update and the card game's ask for. The
  # descriptors of the installed versions name no package unless one was published there.
  SITE="$BUILD/update-site"
  PUBLISH="$SITE/quarn_manage/xml/publish"
  DESCRIPTOR=""
  PLATFORM_DESCRIPTOR=""
  UPDATE_STARTED=0
  hid=$(sed -n 's/^[Ii][Dd] *= *//p' "$BUILD/install/Hall.ini" 2>/dev/null | head -n 1 | tr -dc '0-9')
  hver=$(version "$BUILD/install/ver.ini")
  # The card game of the room list (its first game id) at its installed version.
  gid=$(grep -o 'gid="[1-9][0-9]*"' "$BUILD/install/ini/room_info.xml" 2>/dev/null | head -n 1 | tr -dc '0-9')
  gver=$(version "$BUILD/install/games/tolmar/ver.ini")
  if [ -x "$BUILD/bin/qx-httppeer" ] && [ -f "$BUILD/install/ini/room_info.xml" ] &&
    { { [ -n "$hid" ] && [ -n "$hver" ]; } || { [ -n "$gid" ] && [ -n "$gver" ]; }; }; then
    mkdir -p "$PUBLISH"
    current() {
      mkdir -p "$PUBLISH/$1"
      [ -f "$PUBLISH/$1/$2.xml" ] || printf '<?xml version="1.0"?>\r\n<info na="" n="0"/>\r\n' >"$PUBLISH/$1/$2.xml"
    }
    if [ -n "$hid" ] && [ -n "$hver" ]; then
      current "$hid" "$hver"
      PLATFORM_DESCRIPTOR="/quarn_manage/xml/publish/$hid/$hver.xml"
    fi
    if [ -n "$gid" ] && [ -n "$gver" ]; then
      current "$gid" "$gver"
      DESCRIPTOR="/quarn_manage/xml/publish/$gid/$gver.xml"
    fi
    # The room list as installed, and its MD5, which the launcher checks the installed list by.
    cp "$BUILD/install/ini/room_info.xml" "$PUBLISH/room_info.xml"
    printf '<?xml version="1.0"?>\r\n<info c="%s"/>\r\n' "$(md5sum <"$PUBLISH/room_info.xml" | cut -d ' ' -f 1)" \
      >"$PUBLISH/newinfo.xml"
    start_peer httppeer "$RUN" "$BUILD/bin/qx-httppeer" --log "$RUN/httppeer.log" 127.0.0.1 "$update_port" / files "$SITE"
    UPDATE_STARTED=1
  fi
  # The upload server the game's uploader puts a reported round's record to (the installation
  # names none, so the game's own default address 127.0.0.1:8765; --check takes a free port).
  mkdir -p "$RUN/uploads"
  start_peer uploadpeer "$RUN" "$BUILD/bin/qx-httppeer" --log "$RUN/uploadpeer.log" 127.0.0.1 "$upload_port" / store uploads
  HALL_PORT=$(peer_port hallpeer) || { not_started "hall server" hallpeer; return 1; }
  UPLOAD_PORT=$(peer_port uploadpeer) || { not_started "upload server" uploadpeer; return 1; }
  UPDATE_PORT=""
  if [ $UPDATE_STARTED -eq 1 ]; then
    UPDATE_PORT=$(peer_port httppeer) || { not_started "update server" httppeer; return 1; }
    # A restart serves on the same port, which update.ini names.
    sed -i "s| '127.0.0.1' '0' | '127.0.0.1' '$UPDATE_PORT' |" "$RUN/restart-httppeer.sh"
    # The launcher asks the ten update servers of update.ini: all of them this peer.
    {
      printf '[Update]\r\nPort=%s\r\n' "$UPDATE_PORT"
      for n in 1 2 3 4 5 6 7 8 9 10; do printf 'Server%s=127.0.0.1\r\n' "$n"; done
    } >"$INST/update.ini"
  fi
  return 0
}

# Reports each peer that stops (and each that runs again) until it is ended.
watch_peers() {
  reported=""
  while :; do
    for n in $NAMES; do
      if [ -f "$RUN/$n.status" ]; then
        case " $reported " in
        *" $n "*) ;;
        *)
          st=$(cat "$RUN/$n.status")
          case "$st" in
          1[2-9][0-9]) why="ended by signal $((st - 128))" ;;
          *) why="exit status $st" ;;
          esac
          echo "make run: the $(server_of "$n") ($n) stopped: $why; its last output: $(last_words "$n")"
          log="$RUN/$n.log"
          [ -f "$log" ] || log="$RUN/$n.out"
          echo "  restart it with: sh $(rel "$RUN")/restart-$n.sh   (log: $(rel "$log"))"
          reported="$reported $n"
          ;;
        esac
      else
        case " $reported " in
        *" $n "*)
          echo "make run: the $(server_of "$n") ($n) runs again"
          reported=$(echo "$reported" | sed "s/ $n\b//")
          ;;
        esac
      fi
    done
    sleep 1
  done
}
server_of() {
  case "$1" in
  hallpeer) echo "hall server" ;;
  gamepeer) echo "game server" ;;
  uploadpeer) echo "upload server" ;;
  *) echo "update server" ;;
  esac
}

INST="$BUILD/run/install"
RUN="$BUILD/run"
mkdir -p "$INST"

if [ $CHECK -eq 1 ]; then
  [ -x "$BUILD/bin/qx-hallpeer" ] || { echo "no hall peer in $BUILD"; exit 1; }
  trap 'stop_peers; exit 1' INT TERM
  rc=0
  if start_peers 0 0 0 0; then
    fetch() { curl -sf --max-time 10 "http://127.0.0.1:$UPDATE_PORT$1"; }
    missing=""
    if [ -z "$UPDATE_PORT" ]; then
      echo "no update peer (no installed platform or card game, or no qx-httppeer)"
      rc=1
    else
      for d in $PLATFORM_DESCRIPTOR $DESCRIPTOR; do
        fetch "$d" | grep -q '<info ' || missing="$missing $d"
      done
      fetch /quarn_manage/xml/publish/newinfo.xml | grep -q ' c="[0-9a-f]\{32\}"' ||
        missing="$missing /quarn_manage/xml/publish/newinfo.xml"
      fetch /quarn_manage/xml/publish/room_info.xml | cmp -s - "$BUILD/install/ini/room_info.xml" ||
        missing="$missing /quarn_manage/xml/publish/room_info.xml"
      if [ -n "$missing" ]; then
        echo "the update peer does not serve$missing"
        rc=1
      else
        echo "ready hall $HALL_PORT update $UPDATE_PORT game ${GAME_PORT:-none}"
      fi
    fi
  else
    rc=1
  fi
  stop_peers
  exit $rc
fi

if [ -x "$BUILD/install/wendrel" ] && [ -x "$BUILD/bin/qx-hallpeer" ]; then
  trap 'stop_peers; exit 1' INT TERM
  # What takes seconds before the list of servers is said as it begins.
  echo "make run: refreshing $(rel "$INST") from $(rel "$BUILD")/install"
  sh "$ROOT/tools/refresh-install.sh" "$BUILD" || exit 1
  echo "make run: starting the local servers (each is waited for until it listens; a busy machine takes seconds)"
  # The update server on the port the built installation's update.ini names (8766).
  update_default=$(sed -n 's/^[Pp][Oo][Rr][Tt] *= *//p' "$BUILD/install/update.ini" 2>/dev/null | tr -dc '0-9')
  if ! start_peers 9527 9529 8765 "${update_default:-8766}"; then
    echo "make run: the other servers are ended"
    stop_peers
    exit 1
  fi
  echo "make run: the local servers (what each sends and receives is logged in $(rel "$RUN")/):"
  echo "  hall server    qx-hallpeer  127.0.0.1:$HALL_PORT   log $(rel "$RUN")/hallpeer.log"
  [ -n "$GAME_PORT" ] && echo "  game server    qx-gamepeer  127.0.0.1:$GAME_PORT   log $(rel "$RUN")/gamepeer.log"
  [ -n "$UPDATE_PORT" ] && echo "  update server  qx-httppeer  127.0.0.1:$UPDATE_PORT  log $(rel "$RUN")/httppeer.log, serves $(rel "$SITE")/ (publish an update: sh tools/publish-update.sh PACKAGE)"
  echo "  upload server  qx-httppeer  127.0.0.1:$UPLOAD_PORT  a reported round's record lands in $(rel "$RUN")/uploads/"
  echo "  log in as player1, password 123456 (or register an account in the login window);"
  echo "  the accounts and their gold are kept in $(rel "$STATE")"
  echo "  a server that stops is reported here; restart one with: sh $(rel "$RUN")/restart-hallpeer.sh (or -gamepeer, -httppeer, -uploadpeer)"
  echo "make run: starting the platform through launch (it updates $(rel "$INST") and starts wendrel)"
  watch_peers &
  watcher=$!
  # The launcher starts the platform client and ends; after installing an update it starts a
  # new launcher first. The run lasts while a launcher or a platform client of the run's
  # installation runs.
  real=$(cd "$INST" && pwd -P)
  ours() {
    for p in /proc/[0-9]*; do
      case "$(readlink "$p/exe" 2>/dev/null)" in
      "$real/launch" | "$real/wendrel") echo "${p#/proc/}" ;;
      esac
    done
  }
  trap 'kill $(ours) 2>/dev/null; kill "$watcher" 2>/dev/null; stop_peers; exit 1' INT TERM
  sh "$ROOT/tools/run-launch.sh" "$BUILD"
  rc=$?
  while [ -n "$(ours)" ]; do sleep 1; done
  kill "$watcher" 2>/dev/null
  stop_peers
  exit $rc
fi
for prog in wendrel tolmar; do
  if [ -x "$BUILD/install/$prog" ]; then
    sh "$ROOT/tools/refresh-install.sh" "$BUILD" || exit 1
    ver=$(version "$INST/ver.ini")
    cd "$INST" && exec "./$prog" "$ver"
  fi
done
if [ -x "$BUILD/bin/qx-engine-demo" ]; then
  exec "$BUILD/bin/qx-engine-demo" --install "$BUILD/install" "$@"
fi
echo "nothing to run yet"
