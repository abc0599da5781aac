#!/bin/sh
# Refreshes make run's copy of the build's installation, BUILD/run/install, from the installation
# itself, BUILD/install, before the programs start there:
#   sh tools/refresh-install.sh BUILD
# - A copy that `launch` was stopped in while it installed an update (its install journal,
#   install-ID.journal, still there) is left as it is: the launcher finishes that installation or
#   undoes it at its next start, and the build's files copied over a half-made one would mix the
#   two. It is refreshed at the run after.
# - The packages fetched into its patch folder stay while the update site BUILD/update-site offers
#   them (each run starts at the build's version again and installs them once more, and one cut
#   off in its download is resumed): a descriptor of the site names the package's file name and
#   its MD5, or the package is the beginning of the one the site offers under that name (a
#   download cut off). Any other is deleted, and with it the files it installed that the build's
#   installation does not hold and the folders it made, when empty, each where the installer put
#   it (read with BUILD/bin/qx-patchpack --list): an update withdrawn leaves nothing of its own
#   behind. That holds for a package whose name was published again for another package after a
#   withdrawal too: the launcher would fetch the new one over it, and the old one's table with it.
# - Then every file of the build's installation is copied over the copy, ver.ini at the build's
#   version; what the programs wrote there besides (saved accounts, settings, update.ini) stays.
BUILD=${1:-build}
. "$(dirname "$0")/package-table.sh"
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# A path as make run's messages name it: relative to the source folder, where make runs.
rel() { echo "${1#"$ROOT"/}"; }
INST=$BUILD/run/install
PUBLISH=$BUILD/update-site/quarn_manage/xml/publish
mkdir -p "$INST" || exit 1

for journal in "$INST"/install-*.journal; do
  [ -f "$journal" ] || continue
  echo "make run: $(rel "$INST") holds an update that was stopped while it was installed (${journal##*/}):"
  echo "  launch finishes or undoes it now; the copy is refreshed from the build at the next make run"
  exit 0
done

# The site's descriptors: a line "NAME MD5" for each package named (MD5 "-" when it names none).
offered=$(for d in "$PUBLISH"/*/*.xml; do
  [ -f "$d" ] || continue
  na=$(descriptor_attribute "$d" na)
  c=$(descriptor_attribute "$d" c)
  [ -n "$na" ] && printf '%s %s\n' "$na" "${c:--}"
done)
# Whether the package $1 of the copy is one the site offers: named with its MD5 (or with none to
# check it by), or the beginning of the package the site offers under its name (a download cut
# off, which the launcher resumes).
still_offered() {
  md5s=$(printf '%s\n' "$offered" | awk -v n="${1##*/}" '$1 == n { print $2 }')
  [ -n "$md5s" ] || return 1
  printf '%s\n' "$md5s" | grep -qxF -e - -e "$(md5sum <"$1" | cut -d ' ' -f 1)" && return 0
  site=$BUILD/update-site/packages/${1##*/}
  size=$(wc -c <"$1")
  [ -f "$site" ] && [ "$size" -lt "$(wc -c <"$site")" ] && cmp -s -n "$size" "$1" "$site"
}
for package in "$INST"/patch/*; do
  [ -f "$package" ] || continue
  still_offered "$package" && continue
  # Each path of a withdrawn package's table where the installer put it: read and found in the copy
  # by qx-patchpack --list, through the installer's own rule (folders matched in any case, so
  # "Data\x.txt" is the copy's data/x.txt; a table the installer refuses installed nothing).
  [ -x "$BUILD/bin/qx-patchpack" ] || {
    echo "make run: no $(rel "$BUILD")/bin/qx-patchpack to read the withdrawn package ${package##*/} with (make run builds it)"
    exit 1
  }
  entries=$("$BUILD/bin/qx-patchpack" --list "$package" --in "$INST" 2>/dev/null) || entries=""
  printf '%s\n' "$entries" | sed -n 's/^file //p' | while IFS= read -r f; do
    [ ! -e "$BUILD/install/$f" ] && rm -f "$INST/$f"
  done
  # The folders, children (listed after their parents) first.
  printf '%s\n' "$entries" | sed -n 's/^folder //p' | sed '1!G;h;$!d' | while IFS= read -r f; do
    [ ! -d "$BUILD/install/$f" ] && rmdir "$INST/$f" 2>/dev/null
  done
  rm -f "$package"
done

cp -a "$BUILD/install/." "$INST/"
