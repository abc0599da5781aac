# Reading a patch package's file table from the shell (sourced by tools/publish-update.sh and
# tools/refresh-install.sh; the paths of its entries are read by qx-patchpack --list, through the
# installer's own rule). The table is INI text (GBK or UTF-8, CRLF or LF, names in any case)
# in the 102400 bytes after the package's 307200-byte stub.

# The file table of package $1 into file $2.
table_of() { tail -c +307201 "$1" | head -c 102400 >"$2"; }

# The value of KEY $3 in SECTION $2 of INI file $1.
ini_value() {
  tr -d '\r\000' 2>/dev/null <"$1" | awk -v s="[$2]" -v k="$3" '
    /^\[/ { inside = (tolower($0) == tolower(s)); next }
    inside { i = index($0, "="); if (i > 0) { key = substr($0, 1, i - 1); gsub(/ /, "", key)
      if (tolower(key) == tolower(k)) { v = substr($0, i + 1); gsub(/^ +| +$/, "", v); print v; exit } } }'
}

# The attribute $2 of the root element of update descriptor $1 ("" when it has none).
descriptor_attribute() { tr -d '\r' 2>/dev/null <"$1" | sed -n "s/.*<info[^>]* $2=\"\([^\"]*\)\".*/\1/p" | head -n 1; }
