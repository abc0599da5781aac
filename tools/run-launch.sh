#!/bin/sh
# Starts the platform as make run does, through `launch` in its copy of the installation, and
# tells how the launchers ended:
#   sh tools/run-launch.sh BUILD
# The launcher runs under BUILD/bin/qx-runtree, which stays the parent of what it leaves behind:
# a launcher that installed a new launcher starts that one and ends, and so the new one's end is
# seen too. Each process of the run that ends so is a line of BUILD/run/launch.ends ("PID NAME exit
# N" or "PID NAME signal N"); this ends once the last of them has ended.
# The launchers' chain is the launchers that ended before anything else did (the platform client
# ends after the launcher that started it); its outcome is that of the first that did not end
# with 0. A failed update ends the launcher with its failure code, after its box, and the
# platform client is not started then: that is told with what the code means, and this ends with
# the code (128 + N for a launcher ended by signal N); else with 0, saying so when the launchers
# ended well without starting anything (the user cancelled the update in the window).
BUILD=$(cd "${1:-build}" && pwd) || exit 1
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUN=$BUILD/run
rel() { echo "${1#"$ROOT"/}"; }

# What a failure code of the launcher's update stands for.
update_failure() {
  case "$1" in
  1) echo "no connection to the update server" ;;
  2) echo "ten tries failed: a descriptor or the package not served, its MD5 not matching, or the package refused by the installer" ;;
  3) echo "the update server answered as an antivirus gateway" ;;
  4) echo "too little free disk space for the package" ;;
  5) echo "the platform client runs, so its package could not be installed" ;;
  *) echo "unknown" ;;
  esac
}

rm -f "$RUN/launch.ends"
(cd "$RUN/install" && "$BUILD/bin/qx-runtree" --log "$RUN/launch.ends" ./launch) || {
  echo "make run: launch could not be started under $(rel "$BUILD")/bin/qx-runtree (see above)"
  exit 1
}
ended=$(awk '$2 != "launch" { exit } $3 != "exit" || $4 != 0 { print NR, $3, $4; exit }' "$RUN/launch.ends")
if [ -z "$ended" ]; then
  # Every launcher ended with 0 and nothing else ran: the user cancelled the update in the window.
  awk '$2 != "launch" { started = 1 } END { exit !started }' "$RUN/launch.ends" ||
    echo "make run: the update was cancelled (the launcher's window closed, or 您确定退出吗？ answered 是);" \
      "the platform was not started"
  exit 0
fi
set -- $ended
which="launch"
[ "$1" -gt 1 ] && which="the launcher the update installed"
if [ "$2" = signal ]; then
  echo "make run: $which was ended by signal $3 (SIG$(kill -l "$3")) before it was done; the platform was not started"
  rc=$((128 + $3))
else
  echo "make run: the update failed ($which ended with error $(printf '0x%08X' "$3"): $(update_failure "$3"));" \
    "the platform was not started"
  rc=$3
fi
echo "  the update server serves $(rel "$BUILD")/update-site/ (rm -r $(rel "$BUILD")/update-site withdraws every update published there);"
echo "  what it was asked and answered: $(rel "$RUN")/httppeer.log; the launcher keeps no log of its own"
exit "$rc"
