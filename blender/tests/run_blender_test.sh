#!/usr/bin/env bash
# Runs the add-on's test in Blender without a window, with the add-on
# installed from its zip into a scratch folder of user scripts. Skips (77)
# only where Blender is not installed.
set -euo pipefail
blender=$1 zip=$2 host=$3 examples=$4
if [ -z "$blender" ] || [ ! -x "$blender" ]; then
    echo "SKIPPED: Blender is not installed here (Debian's package blender; scripts/install-deps installs it)" >&2
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export BLENDER_USER_SCRIPTS=$scratch/scripts BLENDER_USER_CONFIG=$scratch/config
export TESSARIN_HOST=$host
# Blender runs the system's Python; the tessarin package comes from the zip
# alone.
unset PYTHONPATH
"$blender" -b --factory-startup --python-exit-code 1 \
    --python "$(dirname "$0")/addon_test.py" -- "$zip" "$examples"
