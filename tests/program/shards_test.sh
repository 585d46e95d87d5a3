#!/usr/bin/env bash
# The README's example of checking a tree in shards (examples/
# check_in_shards.sh, with GNU parallel): the shards' merged outputs are
# those of one run over the whole tree.
#   shards_test.sh TESSARIN_HOST SOURCE_DIR
set -euo pipefail
host=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p tree/more
cp "$source"/examples/*.obj "$source"/examples/*.off tree/
cp "$source"/examples/split_seam.obj tree/more/Seam.OBJ
printf 'v 0 0 0\nf 1 2 3\n' > tree/more/broken.obj
# A second way into a folder: find -L listed its files twice, where the
# folder walk checks them once.
ln -s more tree/again

status=0
TESSARIN_HOST=$host SARIF_MULTITOOL=$source/tests/sarif/node_modules/.bin/sarif-multitool \
    "$source"/examples/check_in_shards.sh tree 3 out || status=$?
[ "$status" -eq 2 ] || { echo "the shards' worst status is $status, not 2" >&2; exit 1; }
[ "$(ls out/shard.?? | wc -l)" -eq 3 ] || { echo "not 3 shards" >&2; exit 1; }

# One run over the whole tree gives the same records, in the same order.
"$host" --json tree > whole.jsonl 2> /dev/null || true
if ! diff <(jq -c 'del(.seconds)' whole.jsonl) <(jq -c 'del(.seconds)' out/all.jsonl); then
    echo "the shards' records differ from one run's" >&2
    exit 1
fi
[ "$(wc -l < whole.jsonl)" -eq 7 ] || { echo "not 7 records" >&2; exit 1; }

# The merged SARIF log is valid and holds the results of one run's log.
"$host" --format sarif --output whole.sarif tree 2> /dev/null || true
"$source"/tests/sarif/check-sarif.js out/all.sarif
results() { jq -c '[.runs[].results[] | [.ruleId, .message.text]] | sort' "$1"; }
if [ "$(results whole.sarif)" != "$(results out/all.sarif)" ]; then
    echo "the merged log's results differ from one run's" >&2
    results whole.sarif >&2
    results out/all.sarif >&2
    exit 1
fi
[ "$(jq '[.runs[].results[]] | length' out/all.sarif)" -eq 5 ] || {
    echo "not 5 results" >&2
    exit 1
}
echo "the shards' outputs merge into one run's"
