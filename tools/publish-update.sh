#!/bin/sh
# Publishes a patch package made with qx-patchpack as an update of the platform on the update
# server stand-in of `make run`, which serves the files of its site folder as they are at each
# request: the next start of `launch` offers it, downloads it, installs it and starts the
# platform client at the package's version.
#   sh tools/publish-update.sh [--build BUILD] [--install FOLDER] [--site FOLDER] PACKAGE
# Without --install the update is for the installation the next `make run` starts: make run
# refreshes BUILD/run/install from the build's installation BUILD/install before each start, so
# that run starts at the version of BUILD/install (whatever an earlier run installed in
# BUILD/run/install). --install names an installation that is started as it is. The site defaults
# to BUILD/update-site (kept across runs; remove it to withdraw every update published there).
# BUILD defaults to "build"; its qx-patchpack reads the package's table as the installer does.
#
# The run starts at the installation's version and installs, one after the other, the updates
# published before (each version's descriptor naming a package of the site, with that package's
# MD5); the package goes on top of the last of them, the version FROM that the run reaches. It writes into the site:
#   packages/NAME                                    the package (NAME its file name)
#   quarn_manage/xml/publish/ID/FROM.xml             <info na="NAME" leng="SIZE" c="MD5" n="1" u1="URL"/>
#   quarn_manage/xml/publish/ID/TO.xml               <info na="" n="0"/> (nothing newer), unless there
# ID is the platform's id (Hall.ini [Hall] ID), TO the package's own version ([version] ver of its
# file table), URL the package on the update server that the installation's update.ini names
# (Server1, Port). It refuses a package whose version is not newer than FROM (the run would go
# back and forth between the two), one with a path the installer refuses (out of the installation),
# one with a file that names a folder (its name ending in a separator, or a folder the package
# lists or the installation holds, in any case: the installer puts no file in a folder's place),
# one whose files go into a folder that neither the installation holds nor the package creates
# (qx-patchpack --folder), and one under a file name that a descriptor of the site names already
# with another MD5 (the package there would change under that descriptor).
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
# The installation the next run starts from: the one named, or the build's, from which make run
# refreshes its run copy.
if [ -n "$INSTALL" ]; then
  START="the installation $INSTALL"
else
  INSTALL=$BUILD/install
  START="the next make run (it refreshes $BUILD/run/install from $INSTALL)"
fi
SITE=${SITE:-$BUILD/update-site}
fail() {
  printf 'publish-update: %s\n' "$*" >&2
  exit 1
}

. "$(dirname "$0")/package-table.sh"
# $1 as one word of a shell command line: as it is when that is safe, else quoted.
shell_word() {
  case "$1" in
  "" | *[!A-Za-z0-9._/-]*) printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")" ;;
  *) printf '%s' "$1" ;;
  esac
}
is_version() { echo "$1" | grep -Eq '^[0-9]{1,3}(\.[0-9]{1,3}){3}$'; }
# Whether version $1 is newer than version $2.
newer() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, "."); split(b, y, ".")
    for (i = 1; i <= 4; i++) if (x[i] + 0 != y[i] + 0) exit !(x[i] + 0 > y[i] + 0); exit 1 }'
}

[ -f "$PACKAGE" ] || fail "no package $PACKAGE"
NAME=$(basename "$PACKAGE")
case "$NAME" in *[!A-Za-z0-9._-]* | .*) fail "the package's file name $NAME is not a plain name (letters, digits, . _ -)" ;; esac
SIZE=$(wc -c <"$PACKAGE" | tr -d ' ')
[ "$SIZE" -ge 409600 ] || fail "$PACKAGE is no patch package (only $SIZE bytes)"
TABLE=$(mktemp) || exit 1
trap 'rm -f "$TABLE"' EXIT
table_of "$PACKAGE" "$TABLE"
TO=$(ini_value "$TABLE" version ver)
TOPATH=$(ini_value "$TABLE" version path)
is_version "$TO" || fail "$PACKAGE names no version in its table (qx-patchpack --ver)"
case "$TOPATH" in "" | / | \\) ;; *) fail "$PACKAGE installs into $TOPATH (--path), not into the platform's folder" ;; esac

[ -d "$INSTALL" ] || fail "no installation $INSTALL (make run makes it)"
ID=$(ini_value "$INSTALL/Hall.ini" Hall ID)
BASE=$(ini_value "$INSTALL/ver.ini" ver ver)
[ -n "$ID" ] || fail "$INSTALL/Hall.ini names no platform id"
is_version "$BASE" || fail "$INSTALL/ver.ini names no version"
HOST=$(ini_value "$INSTALL/update.ini" Update Server1)
PORT=$(ini_value "$INSTALL/update.ini" Update Port)
[ -n "$HOST" ] && [ -n "$PORT" ] || fail "$INSTALL/update.ini names no update server (Server1, Port)"

# The table's paths as the installer takes them in the installation (its own rule, shared by
# qx-patchpack: a path out of the installation, or a file that names a folder, refuses the
# package, named). It creates only the
# folders the table lists: every folder a file goes into is there already or listed (a parent
# before its children).
PATCHPACK=$BUILD/bin/qx-patchpack
[ -x "$PATCHPACK" ] || fail "no $PATCHPACK to read the package's table with (make run builds it; --build names the build)"
ENTRIES=$("$PATCHPACK" --list "$PACKAGE" --in "$INSTALL" 2>&1) || fail "${ENTRIES#qx-patchpack: }"
FOLDERS=$(printf '%s\n' "$ENTRIES" | sed -n 's/^folder //p' | tr 'A-Z' 'a-z')
MISSING=$(printf '%s\n' "$ENTRIES" | sed -n 's/^file //p' | while IFS= read -r f; do
  rest=${f%/*}
  [ "$rest" = "$f" ] && continue
  sub=""
  while [ -n "$rest" ]; do
    part=${rest%%/*}
    [ "$part" = "$rest" ] && rest="" || rest=${rest#*/}
    sub=${sub:+$sub/}$part
    [ -d "$INSTALL/$sub" ] && continue
    printf '%s\n' "$FOLDERS" | grep -qxF "$(printf '%s' "$sub" | tr 'A-Z' 'a-z')" && continue
    # The file, then the folder, a line each (either may begin or end with a blank).
    printf '%s\n%s\n' "$f" "$sub"
    exit 0
  done
done)
if [ -n "$MISSING" ]; then
  FOLDER=$(shell_word "$(printf '%s\n' "$MISSING" | sed -n 2p)")
  fail "$PACKAGE puts $(printf '%s\n' "$MISSING" | sed -n 1p) into the folder $FOLDER, which $INSTALL does not hold" \
    "and the package does not create (qx-patchpack --folder $FOLDER)"
fi

# The run starts at BASE and installs the updates published before, one after the other: the
# version it reaches is the one this package updates.
DIR="$SITE/quarn_manage/xml/publish/$ID"
FROM=$BASE
STEPS=0
LINK=$(mktemp) || exit 1
trap 'rm -f "$TABLE" "$LINK"' EXIT
while [ $STEPS -lt 100 ]; do
  na=$(descriptor_attribute "$DIR/$FROM.xml" na)
  [ -n "$na" ] && [ -f "$SITE/packages/$na" ] || break
  # A package of the site that is not the one its descriptor names (by its MD5) fails the run's
  # update there: the run stays at FROM, and the good package may be published over it.
  [ "$(md5sum <"$SITE/packages/$na" | cut -d ' ' -f 1)" = "$(descriptor_attribute "$DIR/$FROM.xml" c)" ] || break
  table_of "$SITE/packages/$na" "$LINK"
  next=$(ini_value "$LINK" version ver)
  is_version "$next" && newer "$next" "$FROM" || break
  FROM=$next
  STEPS=$((STEPS + 1))
done
if [ "$FROM" = "$BASE" ]; then
  REACHED="$FROM, the version $START starts from"
else
  REACHED="$FROM, the version $START reaches: it starts from $BASE and installs the updates published before"
fi
newer "$TO" "$FROM" || fail "$PACKAGE is at $TO, not newer than $REACHED"

MD5=$(md5sum "$PACKAGE" | cut -d ' ' -f 1)
# A descriptor names its package by file name and MD5: another package under a name published
# before would replace the one that descriptor checks, and every start would fail.
for d in "$SITE"/quarn_manage/xml/publish/*/*.xml; do
  [ -f "$d" ] && [ "$(descriptor_attribute "$d" na)" = "$NAME" ] || continue
  c=$(descriptor_attribute "$d" c)
  [ "$c" = "$MD5" ] && continue
  case "$NAME" in ?*.*) OWN="${NAME%.*}_$TO.${NAME##*.}" ;; *) OWN="${NAME}_$TO" ;; esac
  fail "$d names $NAME already, another package (MD5 $c, this one's $MD5): publish this one under" \
    "a name of its own (as $OWN), or withdraw every update first (rm -r $SITE)"
done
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
echo "  ($REACHED)"
