#!/usr/bin/env bash
# The Windows host program, run under wine from a folder that holds only the
# shipped Windows files, loads Tessarin.dll beside it and gives the same
# reports on the bundled examples as the Linux build: every field but the
# timings, and the same exit status. The folder's name and one example's
# name are not ASCII, and that example is named by an absolute path.
#     win32_host_matches_linux_test.sh LINUX_HOST WINE_RUN PREFIX SOURCE_DIR SHIPPED_FILE...
# WINE_RUN runs a Windows program in the wine prefix PREFIX; the shipped
# files include tessarin-host.exe.
set -euo pipefail
linux_host=$1
wine_run=$2
prefix=$3
source_dir=$4
shift 4

if [ ! -x "$linux_host" ]; then
    echo "no Linux build of the host program at $linux_host to compare with"
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
shipped="$scratch/Τεσσαρίν"
mkdir "$shipped"
cp "$@" "$shipped"

# The reports name the files as they are given.
cd "$source_dir"
cp examples/split_seam.obj "$scratch/épissure.obj"
examples=(examples/*.obj examples/*.off "$scratch/épissure.obj")
linux_status=0
linux=$("$linux_host" --json "${examples[@]}") || linux_status=$?
windows_status=0
windows=$("$wine_run" "$prefix" "$shipped/tessarin-host.exe" --json "${examples[@]}") ||
    windows_status=$?
if [ "$windows_status" -ne "$linux_status" ]; then
    echo "exit status: Linux $linux_status, Windows $windows_status"
    exit 1
fi

# One object per line; the Windows console's line ends and the timings aside.
without_timings() { tr -d '\r' | jq -c 'del(.seconds)'; }
if ! diff <(without_timings <<<"$linux") <(without_timings <<<"$windows"); then
    echo "the Windows reports (>) differ from the Linux ones (<)"
    exit 1
fi
echo "the same reports from Linux and Windows, exit status $linux_status:"
without_timings <<<"$windows"
