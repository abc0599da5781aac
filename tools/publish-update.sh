#!/bin/sh
# Publishes a patch package made with qx-patchpack as an update of the platform on the update
# server stand-in of `make run`, which serves the files of its site folder as they are at each
# request: the next start of `launch` offers it, downloads it, installs it and starts the
# platform client at the package's version.
#   sh tools/publish-update.sh [--build BUILD] [--install FOLDER] [--site FOLDER] PACKAGE
# FOLDER defaults: the installation BUILD/run/install (where make run starts `launch`), the site
# BUILD/update-site (kept across runs; remove it to withdraw every update published there).
# BUILD defaults to "build".
#
# It writes into the site:
#   packages/NAME                                    the package (NAME its file name)
#   quarn_manage/xml/publish/ID/FROM.xml             <info na="NAME" leng="SIZE" c="MD5" n="1" u1="URL"/>
#   quarn_manage/xml/publish/ID/TO.xml               <info na="" n="0"/> (nothing newer), unless there
# ID is the platform's id (Hall.ini [Hall] ID), FROM the installation's version (ver.ini), TO
# the package's own version ([version] ver of its file table), URL the package on the update
# server that the installation's update.ini names (Server1, Port).
set -u
BUILD=build
INSTALL=""
SITE=""
PACKAGE=""
USAGE="usage: sh tools/publish-update.sh [--build BUILD] [--install FOLDER] [--site FOLDER] PACKAGE"
usage() {
  echo "$USAGE" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
  --build) [ $# -ge 2 ] || usage; BUILD=$2; shift 2 ;;
  --install) [ $# -ge 2 ] || usage; INSTALL=$2; shift 2 ;;
  --site) [ $# -ge 2 ] || usage; SITE=$2; shift 2 ;;
  -h | --help) echo "$USAGE"; exit 0 ;;
  -*) usage ;;
  *) [ -z "$PACKAGE" ] || usage; PACKAGE=$1; shift ;;
  esac
done
[ -n "$PACKAGE" ] || usage
INSTALL=${INSTALL:-$BUILD/run/install}
SITE=${SITE:-$BUILD/update-site}
fail() {
  printf 'publish-update: %s\n' "$*" >&2
  exit 1
}

# The value of KEY in SECTION of an INI file (GBK or UTF-8, CRLF or LF; names in any case).
ini_value() {
  tr -d '\r\000' <"$1" 2>/dev/null | awk -v s="[$2]" -v k="$3" '
    /^\[/ { inside = (tolower($0) == tolower(s)); next }
    inside { i = index($0, "="); if (i > 0) { key = substr($0, 1, i - 1); gsub(/ /, "", key)
      if (tolower(key) == tolower(k)) { v = substr($0, i + 1); gsub(/^ +| +$/, "", v); print v; exit } } }'
}
is_version() { echo "$1" | grep -Eq '^[0-9]{1,3}(\.[0-9]{1,3}){3}$'; }

[ -f "$PACKAGE" ] || fail "no package $PACKAGE"
NAME=$(basename "$PACKAGE")
case "$NAME" in *[!A-Za-z0-9._-]* | .*) fail "the package's file name $NAME is not a plain name (letters, digits, . _ -)" ;; esac
SIZE=$(wc -c <"$PACKAGE" | tr -d ' ')
# The file table: 102400 bytes after the 307200-byte stub.
[ "$SIZE" -ge 409600 ] || fail "$PACKAGE is no patch package (only $SIZE bytes)"
TABLE=$(mktemp) || exit 1
trap 'rm -f "$TABLE"' EXIT
tail -c +307201 "$PACKAGE" | head -c 102400 >"$TABLE"
TO=$(ini_value "$TABLE" version ver)
TOPATH=$(ini_value "$TABLE" version path)
is_version "$TO" || fail "$PACKAGE names no version in its table (qx-patchpack --ver)"
case "$TOPATH" in "" | / | \\) ;; *) fail "$PACKAGE installs into $TOPATH (--path), not into the platform's folder" ;; esac

[ -d "$INSTALL" ] || fail "no installation $INSTALL (make run makes it)"
ID=$(ini_value "$INSTALL/Hall.ini" Hall ID)
FROM=$(ini_value "$INSTALL/ver.ini" ver ver)
[ -n "$ID" ] || fail "$INSTALL/Hall.ini names no platform id"
is_version "$FROM" || fail "$INSTALL/ver.ini names no version"
[ "$FROM" != "$TO" ] || fail "the installation is at $TO already"
HOST=$(ini_value "$INSTALL/update.ini" Update Server1)
PORT=$(ini_value "$INSTALL/update.ini" Update Port)
[ -n "$HOST" ] && [ -n "$PORT" ] || fail "$INSTALL/update.ini names no update server (Server1, Port)"

MD5=$(md5sum "$PACKAGE" | cut -d ' ' -f 1)
DIR="$SITE/quarn_manage/xml/publish/$ID"
mkdir -p "$SITE/packages" "$DIR" || exit 1
# Each file is written beside its name and moved there: the server never serves a part of it.
cp "$PACKAGE" "$SITE/packages/.$NAME.part" && mv "$SITE/packages/.$NAME.part" "$SITE/packages/$NAME" || exit 1
if [ ! -f "$DIR/$TO.xml" ]; then
  printf '<?xml version="1.0"?>\r\n<info na="" n="0"/>\r\n' >"$DIR/.$TO.part" && mv "$DIR/.$TO.part" "$DIR/$TO.xml" || exit 1
fi
URL="http://$HOST:$PORT/packages/$NAME"
printf '<?xml version="1.0"?>\r\n<info na="%s" leng="%s" c="%s" n="1" u1="%s"/>\r\n' "$NAME" "$SIZE" "$MD5" "$URL" \
  >"$DIR/.$FROM.part" && mv "$DIR/.$FROM.part" "$DIR/$FROM.xml" || exit 1
echo "published $NAME: the platform $ID from $FROM to $TO, from $URL"
