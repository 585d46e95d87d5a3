#!/usr/bin/env bash
# The Windows files need nothing but each other and the libraries that every
# Windows has: each DLL that one of them imports is one of them or a system
# library.
#     win32_dependencies_test.sh OBJDUMP FILE...
set -euo pipefail
objdump=$1
shift
system_libraries=" kernel32.dll msvcrt.dll shell32.dll "
shipped=" "
for file in "$@"; do
    shipped+="$(basename "$file" | tr '[:upper:]' '[:lower:]') "
done

status=0
for file in "$@"; do
    imports=$("$objdump" -p "$file" | sed -nE 's/^[[:space:]]+DLL Name: (.*)$/\1/p')
    for import in $imports; do
        lower=$(tr '[:upper:]' '[:lower:]' <<<"$import")
        if [[ "$system_libraries$shipped" != *" $lower "* ]]; then
            echo "$(basename "$file") needs $import, which is neither shipped nor part of Windows"
            status=1
        fi
    done
    echo "$(basename "$file"): $(tr '\n' ' ' <<<"$imports")"
done
exit $status
