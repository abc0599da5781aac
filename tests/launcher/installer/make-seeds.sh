#!/bin/sh
# Writes the installer fuzz target's seeds for the packages it must refuse (or install with
# care), with the package builder: make-seeds.sh BUILD_BIN_DIR
set -e
bin=${1:?usage: make-seeds.sh BUILD_BIN_DIR}
here=$(cd "$(dirname "$0")" && pwd)
seeds=$here/seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'new a' > "$work/a"
head -c 3000 /dev/zero | tr '\0' 'q' > "$work/big"
pack() { name=$1; shift; "$bin/qx-patchpack" "$seeds/$name" --seed --ver 1.0.0.2 "$@"; }

pack link_member --file "$work/a=a.txt" --file "$work/a=data\\x.txt"
pack link_kill --file "$work/a=a.txt" --kill 'data\*'
pack link_folder --folder 'data\new' --file "$work/a=a.txt"
pack no_filelong --file "$work/a=a.txt" --no-filelong
pack length_3abc --file "$work/a=a.txt" --length 1=3abc
pack table_cut --file "$work/a=a.txt" --cut 307240
pack table_no_zero --file "$work/a=a.txt" --table-fill x
pack short_package --file "$work/a=a.txt" --cut 200000
pack num_abc --file "$work/a=a.txt" --count file=abc
pack num_minus --file "$work/a=a.txt" --count file=-1
pack kill_star --file "$work/a=a.txt" --kill '*' --kill 'patch\*'
pack member_is_package --file "$work/a=a.txt" --file "$work/a=patch\\p.pkg"
pack qrx_head_13 --xfile "$work/big=b.bin" --qrx-head-size 13
