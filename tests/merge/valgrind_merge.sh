#!/bin/sh
# A small merge by the command line under valgrind: a read of memory never
# written, a bad free or a leak fails it. Exits 77, which CTest counts as a
# skip, where valgrind is not installed.
#   valgrind_merge.sh PROGRAM FOLDER
set -eu
program=$1
folder=$2
command -v valgrind >/dev/null 2>&1 || { echo "valgrind not found: skipped"; exit 77; }
rm -rf "$folder"
mkdir -p "$folder"
declaration() {
  printf '<?xml version="1.0" encoding="GBK"?>\r\n<Root>\r\n<TAXPAYER SWSBH="91110000" NSRMC="X">\r\n'
  printf '<SCHEMA NAME="ZZS" CHSNAME="Y" SSSQ="201901" CRC="0"/>\r\n<Head RECORDCOUNT="%s" CJLX="1"/>\r\n<Records>\r\n' $#
  for record in "$@"; do printf '<Record FPDM="%s" MC="A"/>\r\n' "$record"; done
  printf '</Records>\r\n</TAXPAYER>\r\n</Root>\r\n'
}
# The second file is joined and shares a record with the first; the third
# is another taxpayer's, refused in a second run, which writes nothing.
declaration 1 2 3 >"$folder/a.xml"
declaration 3 4 5 6 7 8 9 10 11 | tr -d '\r\n' >"$folder/b.xml"
declaration 12 | sed 's/91110000/91220000/' >"$folder/c.xml"
# run CODE ARGUMENTS: valgrind exits CODE when it finds an error.
run() {
  code=$1
  shift
  valgrind --quiet --error-exitcode="$code" --leak-check=full --errors-for-leak-kinds=definite,indirect "$program" "$@"
}
run 1 merge -o "$folder/out_JK.XML" "$folder/a.xml" "$folder/b.xml"
grep -q 'RECORDCOUNT="11"' "$folder/out_JK.XML"
test -s "$folder/out_CRC.XML"
status=0
# The refusal exits 1, so valgrind says its errors otherwise.
run 97 merge -o "$folder/refused_JK.XML" "$folder/a.xml" "$folder/c.xml" || status=$?
test "$status" -eq 1
test ! -e "$folder/refused_JK.XML"
