#!/usr/bin/env bash
# The plug-in is a 32-bit Windows DLL for i386 that exports its five entry
# points by their plain names (no leading underscore, no @ suffix) and
# nothing else.
#     win32_exports_test.sh OBJDUMP Tessarin.dll
set -euo pipefail
objdump=$1
library=$2
headers=$("$objdump" -p "$library")

fail() {
    echo "$library: $1"
    exit 1
}
grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE file for i386"
grep -Eq '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$headers" || fail "not PE32"
grep -Eq '^[[:space:]]+DLL$' <<<"$headers" || fail "not a DLL"
grep -Eq "^Name[[:space:]]+[0-9a-f]+ $(basename "$library")$" <<<"$headers" ||
    fail "the export table names another library"

expected=$'Tessarin_Execute\nTessarin_Init\nTessarin_Menu_Init\nXSILoadPlugin\nXSIUnloadPlugin'
# The name table lists one "[ n] name" line per exported name.
actual=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
    sed -nE 's/^[[:space:]]+\[[[:space:]]*[0-9]+\] (.*)$/\1/p' | sort)
if [ "$actual" != "$expected" ]; then
    echo "exported from $library:"
    echo "$actual"
    exit 1
fi
echo "$library: PE32 DLL for i386; exports:"
echo "$actual"
