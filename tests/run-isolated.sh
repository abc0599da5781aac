#!/bin/sh
# Runs a test program in a world of its own, so that two programs that drive windows with real
# input can run side by side: its own loopback (the local-link ports 9000-9009), its own /tmp (lock
# files, X sockets), its own process list (the programs look for each other by name) and its own X
# display. Needs unprivileged user namespaces; CMake tries it once and falls back to running such
# programs one after another on the shared display.
exec unshare --user --map-root-user --net --mount --pid --fork --kill-child --mount-proc \
    --propagation private sh -c '
mount -t tmpfs -o mode=1777 qx-test-tmp /tmp || exit 97
ip link set lo up || exit 98
xvfb-run -a -s "-screen 0 1280x1024x24" "$@"' qx-isolated "$@"
