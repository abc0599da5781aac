#!/bin/sh
# Runs a test program in a world of its own, so that two programs that drive windows with real
# input can run side by side: its own loopback (the local-link ports 9000-9009), its own /tmp (lock
# files, X sockets), its own process list (the programs look for each other by name) and its own X
# display. Needs unprivileged user namespaces; CMake tries it once and falls back to running such
# programs one after another on the shared display.
#   run-isolated.sh [--keep FOLDER]... PROGRAM [ARGUMENT]...
# Each FOLDER that lies under /tmp (a clone there, its build folder) stays visible at its place
# over the empty /tmp, so that the program and the files it reads are found.
# Display numbers are counted in each world alone, so the display servers of two worlds often have
# the same number. A server running as root writes its compiled keymap into /var/lib/xkb under a
# name made of its number: that folder is the world's own too, else two servers of that number
# starting at once in two worlds overwrite each other's keymap and one of them ends ("XKB: Failed
# to compile keymap"). Elsewhere a server writes it into /tmp, which is the world's own already.
# Temporary files go into the world's own /tmp whatever the caller's TMPDIR says: a folder of the
# machine's /tmp is not there, and one elsewhere would be shared with the other worlds, where the
# process ids that name many of them repeat.
keep=
while [ "$1" = --keep ]; do
    keep="$keep
$2"
    shift 2
done
exec unshare --user --map-root-user --net --mount --pid --fork --kill-child --mount-proc \
    --propagation private sh -c '
keep=$1
shift
set -f
old_ifs=$IFS
IFS="
"
# Opened before /tmp is covered and bound back to their places after, through the open
# descriptors (by name, the new empty /tmp would be found).
n=3
for d in $keep; do
    case $d in /tmp/?*) eval "exec $n<\"\$d\"" || exit 96; n=$((n + 1)) ;; esac
done
mount -t tmpfs -o mode=1777 qx-test-tmp /tmp || exit 97
n=3
for d in $keep; do
    case $d in
    /tmp/?*)
        mkdir -p "$d" && mount --no-canonicalize --rbind "/proc/self/fd/$n" "$d" || exit 96
        eval "exec $n<&-"
        n=$((n + 1))
        ;;
    esac
done
IFS=$old_ifs
set +f
ip link set lo up || exit 98
if [ -d /var/lib/xkb ]; then
    mount -t tmpfs -o mode=0755 qx-test-xkb /var/lib/xkb || exit 95
fi
export TMPDIR=/tmp
xvfb-run -a -s "-screen 0 1280x1024x24" "$@"' qx-isolated "$keep" "$@"
