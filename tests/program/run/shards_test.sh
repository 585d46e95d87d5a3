#!/usr/bin/env bash
# A tree checked in shards (examples/check_in_shards.sh, with GNU parallel
# across local processes standing in for machines) merges into what one run
# over the tree writes; a missing shard, a doubled one and shards of two
# trees fail the merge; the shards are balanced and every file is in one.
#   shards_test.sh TESSARIN_HOST SOURCE_DIR
set -euo pipefail
host=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
fail() { echo "$*" >&2; exit 1; }
mkdir -p tree/more
cp "$source"/examples/*.obj "$source"/examples/*.off tree/
cp "$source"/examples/split_seam.obj tree/more/Seam.OBJ
printf 'v 0 0 0\nf 1 2 3\n' > tree/more/broken.obj
# A second way into a folder: find -L listed its files twice, where the
# folder walk checks them once.
ln -s more tree/again
printf 'not a mesh\n' > tree/notes.txt

status=0
TESSARIN_HOST=$host "$source"/examples/check_in_shards.sh tree 3 out 2> /dev/null || status=$?
[ "$status" -eq 2 ] || fail "the merged status is $status, not 2 (a file is broken)"

# One run over the whole tree gives the same records, in the same order, the
# same log and the same summary, times aside.
"$host" --json --summary-json whole.summary tree > whole.jsonl 2> /dev/null || true
diff <(jq -c 'del(.seconds)' whole.jsonl) <(jq -c 'del(.seconds)' out/all.jsonl) ||
    fail "the shards' records differ from one run's"
[ "$(wc -l < whole.jsonl)" -eq 10 ] || fail "not 10 records"
diff <(jq -S 'del(.seconds)' whole.summary) <(jq -S 'del(.seconds)' out/all.summary.json) ||
    fail "the shards' summary differs from one run's"
"$host" --format sarif --output whole.sarif tree 2> /dev/null || true
"$source"/tests/sarif/check-sarif.js out/all.sarif
cmp <(jq -S . whole.sarif) <(jq -S . out/all.sarif) || fail "the merged log differs from one run's"
[ "$(jq '.runs[0].results | length' out/all.sarif)" -eq 15 ] || fail "not 15 results"
# Beside the 5 of duplicates and the broken file, one for each finding of
# each object, under its own rule.
[ "$(jq -c '[.runs[0].results[] | select(.ruleId == "reversed-copies") |
    [.level, .properties.object, .properties.count, .locations[0].physicalLocation.region.startLine]]' \
    out/all.sarif)" = '[["warning","opposite_seam",2,23]]' ] || fail "no result of reversed copies"

# Each file in exactly one shard.
jq -r '.shard.files[]' out/shard-*.json.summary | sort > in-shards
jq -r '.file' whole.jsonl | sort -u > checked
echo tree/more/broken.obj >> checked
diff <(sort checked) in-shards || fail "the shards do not hold each file once"

# The merge notices what would otherwise read as a clean tree.
expect_merge_failure() {
    local what=$1
    shift
    local code=0
    "$host" merge --format json --output merged.jsonl "$@" 2> merge.errors || code=$?
    [ "$code" -eq 2 ] || fail "a merge with $what exits with $code, not 2"
    cat merge.errors
}
expect_merge_failure "a missing shard" out/shard-1.json.summary out/shard-3.json.summary
grep -q "shard 2 of 3 missing" merge.errors || fail "the missing shard is not named"
expect_merge_failure "a doubled shard" out/shard-{1,2,2,3}.json.summary
grep -q "shard 2 of 3 appears twice" merge.errors || fail "the doubled shard is not named"
mkdir other
cp "$source"/examples/*.obj other/
"$host" --shard 2/3 --json --output other-2.jsonl --summary-json other-2.summary other \
    2> /dev/null || true
expect_merge_failure "a shard of another tree" out/shard-1.json.summary other-2.summary \
    out/shard-3.json.summary
grep -q "other-2.summary comes from another file list" merge.errors ||
    fail "the foreign shard is not named"
expect_merge_failure "a run's summary" whole.summary
code=0
"$host" merge --format sarif --output merged.sarif out/shard-{1,2,3}.json.summary 2> merge.errors ||
    code=$?
[ "$code" -eq 2 ] && grep -q "the shard wrote json, not sarif" merge.errors ||
    fail "shards of another format merge: $code, $(cat merge.errors)"
code=0
"$host" --shard 4/3 tree 2> /dev/null || code=$?
[ "$code" -eq 2 ] || fail "--shard 4/3 exits with $code"

# The manifests travel with their outputs: moved together, they merge.
mkdir moved
cp out/shard-* moved/
"$host" merge --format json --output moved.jsonl moved/shard-{3,1,2}.json.summary 2> /dev/null ||
    true
cmp out/all.jsonl moved.jsonl || fail "shards moved elsewhere merge differently"
echo "the shards' outputs merge into one run's, and a bad set of shards fails"
