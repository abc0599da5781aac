#!/bin/sh
# Installs the Debian packages the build, the tests and the sample installation need.
# Idempotent: packages already present are skipped, and nothing runs when all are there.
set -e
PKGS="build-essential cmake ninja-build ccache mold pkg-config
libgtest-dev libgmock-dev libbenchmark-dev
libxml2-dev libfreetype-dev libfreeimage-dev libgtk-3-dev libibus-1.0-dev libsdl2-dev libsdl2-mixer-dev libvorbis-dev libpixman-1-dev
clang libclang-rt-14-dev
xvfb xauth xdotool xclip ibus dbus-daemon libx11-dev fonts-wqy-microhei fonts-wqy-zenhei libwebkit2gtk-4.1-dev
nginx-light curl"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
