#!/usr/bin/env bash
# The Windows host program, run under wine from a folder that holds only the
# shipped Windows files, loads Tessarin.dll beside it and gives the same
# reports on the bundled examples as the Linux build, in JSON (every field
# but the timings) and in text, with the same exit status; and the same
# messages for a malformed file. The folder's name and one example's name
# are not ASCII, and that example is named by an absolute path.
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
examples=(examples/*.obj examples/*.off examples/*.ply examples/*.stl examples/*.gltf
    examples/*.glb "$scratch/épissure.obj")
# Runs both builds with these arguments; their exit status, and what they
# write on stdout and on stderr through `normalise`, must be the same.
compare() {
    local what=$1 normalise=$2
    shift 2
    local linux_status=0 windows_status=0
    "$linux_host" "$@" >"$scratch/linux.out" 2>"$scratch/linux.err" || linux_status=$?
    "$wine_run" "$prefix" "$shipped/tessarin-host.exe" "$@" \
        >"$scratch/windows.out" 2>"$scratch/windows.err" || windows_status=$?
    if [ "$windows_status" -ne "$linux_status" ]; then
        echo "$what: exit status Linux $linux_status, Windows $windows_status"
        return 1
    fi
    for stream in out err; do
        if ! diff <($normalise <"$scratch/linux.$stream") \
            <($normalise <"$scratch/windows.$stream"); then
            echo "$what: the Windows std$stream (>) differs from the Linux one (<)"
            return 1
        fi
    done
    echo "$what: the same from Linux and Windows, exit status $linux_status; stdout:"
    $normalise <"$scratch/windows.out"
}

# The Windows console ends its lines with CR LF; the timings vary, the
# summary's too.
lines() { tr -d '\r' | sed -E 's/, [0-9]+\.[0-9]+ seconds$/, S seconds/'; }
json_without_timings() { lines | jq -c 'del(.seconds)'; }

compare "JSON reports" json_without_timings --json "${examples[@]}"
compare "text reports" lines "${examples[@]}"
# Files as small as these are checked in the program itself, as with -j 1;
# three jobs started with CreateProcess give the same.
compare "text reports, checked in the program itself" lines -j 1 "${examples[@]}"
TESSARIN_JOBS_FOR_ANY_WORK=1 compare "JSON reports, in three jobs" json_without_timings -j 3 \
    --json "${examples[@]}"
# The same SARIF log, but for the source root's URI, which names the drive
# on Windows.
sarif_without_root() { lines | jq -c 'del(.runs[].originalUriBaseIds)'; }
compare "SARIF logs" sarif_without_root --format sarif examples/*.obj examples/*.off
printf 'v 0 0 0\nv 1 0\nf 1 2 1\n' >"$scratch/broken.obj"
# Differences a few ulps either side of the threshold: both builds judge
# them in double arithmetic (193 of the 400 pairs match), as their decimal
# readers read the same doubles.
compare "pairs at the threshold, give or take a few ulps" lines --threshold 0.001 \
    tests/data/near_threshold_pairs.obj
if ! grep -q "^    Found : 193 duplicate edge\[s\]\.$" <(lines <"$scratch/windows.out"); then
    echo "pairs at the threshold: not the 193 pairs that double arithmetic finds"
    exit 1
fi
compare "a malformed file, --check and --threshold" lines --check --threshold 0.5 \
    "$scratch/broken.obj" examples/opposite_seam.obj

# The error crosses from sicppsdk.dll into the program; the system's words
# for it differ from Linux's.
status=0
"$wine_run" "$prefix" "$shipped/tessarin-host.exe" --plugin "$scratch/nowhere.dll" \
    examples/split_seam.obj >/dev/null 2>"$scratch/windows.err" || status=$?
if [ "$status" -ne 2 ] || ! grep -q "^error: cannot load plug-in $scratch/nowhere.dll: " \
    "$scratch/windows.err"; then
    echo "a plug-in that is not there: exit status $status, and on stderr:"
    cat "$scratch/windows.err"
    exit 1
fi
echo "a plug-in that is not there: exit status 2; $(lines <"$scratch/windows.err")"

# SARIF URIs of Windows paths: one rooted without a drive gave
# "/assets/..." under %SRCROOT% (SARIF1004), one on a lower-case drive an
# absolute URI though it lies below the source root. Wine's drive Z: is /.
rooted_inside="${source_dir//\//\\}\\examples\\split_seam.obj"
rooted_outside="${scratch//\//\\}\\épissure.obj"
"$wine_run" "$prefix" "$shipped/tessarin-host.exe" --checks duplicate-edges \
    --format sarif --output "$scratch/paths.sarif" \
    "$rooted_inside" "z:$rooted_inside" "$rooted_outside" >/dev/null 2>&1 || true
uris=$(jq -c '[.runs[0].results[].locations[0].physicalLocation.artifactLocation
    | [.uri, .uriBaseId]]' "$scratch/paths.sarif")
outside_uri="file:///Z:$(jq -rn --arg p "$scratch" '$p | @uri' | sed 's/%2F/\//g')/%C3%A9pissure.obj"
expected=$(jq -cn --arg outside "$outside_uri" '[["examples/split_seam.obj", "%SRCROOT%"],
    ["examples/split_seam.obj", "%SRCROOT%"], [$outside, null]]')
if [ "$uris" != "$expected" ]; then
    echo "SARIF URIs of Windows paths: $uris, not $expected"
    exit 1
fi
"$source_dir"/tests/sarif/check-sarif.js "$scratch/paths.sarif"
echo "SARIF URIs of Windows paths: $uris"
