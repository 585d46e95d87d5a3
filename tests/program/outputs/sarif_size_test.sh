#!/usr/bin/env bash
# The SARIF log of a generated tree of 10,000 files with duplicates in every
# file fits what code scanning takes: under 10 MB gzipped, and within the
# SARIF multitool's default size limit, which validates it (a log past the
# limit it skips, saying "exceeding size limit", and would pass unchecked).
#   sarif_size_test.sh TESSARIN_HOST SOURCE_DIR
set -euo pipefail
host=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
fail() { echo "$*" >&2; exit 1; }
# Two triangles whose shared edge is not welded: one duplicate pair each.
for d in $(seq -w 0 99); do
    mkdir -p "tree/d$d"
    for k in $(seq -w 0 99); do
        printf 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 0 0\nv 1 1 0\nv 0 1 0\nf 1 3 2\nf 4 5 6\n' \
            > "tree/d$d/asset$k.obj"
    done
done
"$host" -j 4 --no-progress --checks duplicate-edges --format sarif --output tree.sarif tree 2> summary ||
    fail "the run failed: $(cat summary)"
[ "$(jq '.runs[0].results | length' tree.sarif)" -eq 10000 ] || fail "not 10,000 results"
gzipped=$(gzip -c tree.sarif | wc -c)
echo "$(wc -c < tree.sarif) bytes, $gzipped gzipped"
[ "$gzipped" -lt 10000000 ] || fail "the log is $gzipped bytes gzipped, over 10 MB"
multitool=$source/tests/sarif/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
DOTNET_SYSTEM_GLOBALIZATION_INVARIANT=1 "$multitool" validate tree.sarif \
    --output validation.sarif > validation.log 2>&1 || fail "the multitool failed: $(cat validation.log)"
if grep -q "size limit" validation.log; then
    fail "the multitool skipped the log: $(cat validation.log)"
fi
"$source"/tests/sarif/check-sarif.js tree.sarif
echo "a tree of 10,000 files gives a log code scanning takes"
