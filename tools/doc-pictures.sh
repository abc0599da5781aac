#!/bin/sh
# Makes the README's pictures from the real programs: `make run`'s world (tools/run-main.sh) on a
# display server of its own, driven with xdotool as a newcomer plays it, and photographed with
# qx-screenshot.
#   sh tools/doc-pictures.sh [BUILD] [OUT]
# OUT (docs/images by default) gets login.png (the login window with the demo account typed in),
# hall.png (the hall after the login) and table.png (the card table in the middle of a round).
# It runs in namespaces of its own where the machine allows it (tests/run-isolated.sh: its own
# loopback, so the fixed ports of `make run` are free, and its own display), else on a free display
# of the machine, where the ports 9527 and 9529 must be free.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" 2>/dev/null && pwd) || { echo "doc-pictures: no build folder ${1:-build}"; exit 1; }
OUT=${2:-$ROOT/docs/images}
mkdir -p "$OUT" && OUT=$(cd "$OUT" && pwd) || exit 1

if [ "${QX_DOC_PICTURES_INSIDE:-}" != 1 ]; then
  for tool in xdotool xvfb-run; do
    command -v $tool >/dev/null || { echo "doc-pictures: $tool is missing (make test installs it)"; exit 1; }
  done
  [ -x "$BUILD/bin/qx-screenshot" ] || { echo "doc-pictures: build qx-screenshot first (cmake --build $BUILD --target qx-screenshot)"; exit 1; }
  export QX_DOC_PICTURES_INSIDE=1
  if "$ROOT/tests/run-isolated.sh" true 2>/dev/null; then
    exec "$ROOT/tests/run-isolated.sh" --keep "$BUILD" --keep "$ROOT" --keep "$OUT" sh "$0" "$BUILD" "$OUT"
  fi
  exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$BUILD" "$OUT"
fi

# Inside: $DISPLAY is a 1280 x 1024 display server of our own.
shot() { "$BUILD/bin/qx-screenshot" "$OUT/$1" "$2" || exit 1; }
# A click as a hand makes it: the press held a moment, so that a frame sees it.
click() { xdotool mousemove "$(($1 + WX))" "$(($2 + WY))" sleep 0.2 mousedown 1 sleep 0.15 mouseup 1; }
# The first shown window whose name matches $1, waiting at most $2 seconds; sets WIN, WX, WY.
wait_window() {
  i=0
  while [ $i -lt $(($2 * 10)) ]; do
    for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      geometry=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
      eval "$geometry"
      if [ "$WIDTH" -ge "$3" ]; then
        WIN=$w WX=$X WY=$Y
        return 0
      fi
    done
    sleep 0.1
    i=$((i + 1))
  done
  echo "doc-pictures: no window \"$1\" at least $3 wide after $2 s"
  return 1
}

LOG="$BUILD/run/doc-pictures.log"
mkdir -p "$BUILD/run"
# The accounts as a newcomer finds them: a fresh copy of the sample's, not make run's.
export QX_RUN_STATE="$BUILD/run/doc-pictures.state"
rm -f "$QX_RUN_STATE"
sh "$ROOT/tools/run-main.sh" "$BUILD" >"$LOG" 2>&1 &
RUN=$!
trap 'xdotool search --name "Wendrel" windowclose 2>/dev/null; kill $RUN 2>/dev/null' EXIT

# The login window (457 x 294): the demo account typed into its boxes.
wait_window "Wendrel" 60 457 || { cat "$LOG"; exit 1; }
sleep 2
click 214 187
xdotool type --delay 60 player1
click 214 226
xdotool type --delay 60 123456
sleep 1
shot login.png "$WIN"
click 399 201

# The hall (1024 x 728): the lucky draw shows first; close it.
wait_window "Wendrel" 60 1024 || { cat "$LOG"; exit 1; }
HALL=$WIN
sleep 4
click 591 506
sleep 2
xdotool mousemove 1200 1000
sleep 1
shot hall.png "$HALL"

# The "新手场" tile opens the card table; take the carried coins preset, call three, decline
# the double, then play the own hand's smallest card and let a robot answer it. Each step waits
# for the game server's message that asks for it (its log: "sent BIG,SMALL BODY", the body's first
# byte the seat).
PEERLOG="$BUILD/run/gamepeer.log"
# Waits at most $2 seconds for a line "sent $1..." of the game server's log after line $MARK (the
# log's end when the table opened, then the line the last wait found).
peer_sent() {
  i=0
  while [ $i -lt $(($2 * 10)) ]; do
    found=$(awk -v from="$MARK" -v want="sent $1" 'NR > from && index($0, want) == 1 { print NR; exit }' "$PEERLOG" 2>/dev/null)
    if [ -n "$found" ]; then
      MARK=$found
      sleep 1
      return 0
    fi
    sleep 0.1
    i=$((i + 1))
  done
  echo "doc-pictures: the game server sent no \"$1\" within $2 s"
  return 1
}
WX=$(xdotool getwindowgeometry --shell "$HALL" | sed -n 's/^X=//p')
WY=$(xdotool getwindowgeometry --shell "$HALL" | sed -n 's/^Y=//p')
MARK=$(wc -l <"$PEERLOG" 2>/dev/null || echo 0)
click 385 214
wait_window "新手场" 60 1024 || { cat "$LOG"; exit 1; }
sleep 3
click 512 449
peer_sent "8,2 00" 60 || exit 1
click 625 441
peer_sent "8,12 00" 60 || exit 1
click 630 452
peer_sent "8,5 00" 60 || exit 1
click 772 592
sleep 0.8
click 410 452
peer_sent "8,5 02" 60 || exit 1
xdotool mousemove "$((WX + 700))" "$((WY + 400))"
sleep 1
shot table.png "$WIN"
echo "doc-pictures: login.png hall.png table.png in $OUT"
