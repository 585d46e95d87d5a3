#!/usr/bin/env bash
# The plug-in library exports its five entry points and nothing else.
set -euo pipefail
expected=$'Tessarin_Execute\nTessarin_Init\nTessarin_Menu_Init\nXSILoadPlugin\nXSIUnloadPlugin'
actual=$(nm -D --defined-only --format=posix "$1" | awk '{print $1}' | sort)
if [ "$actual" != "$expected" ]; then
    echo "exported from $1:"
    echo "$actual"
    exit 1
fi
echo "exports: the five entry points, nothing else"
