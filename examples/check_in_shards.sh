#!/bin/sh
# Checks a tree of mesh files in SHARDS parts, each a run of its own, as the
# machines of a batch farm would, and merges their outputs with
# tessarin-host merge, which fails when a shard is missing, appears twice or
# was run over another tree.
#
#   examples/check_in_shards.sh TREE SHARDS OUT
#
# Leaves in OUT: shard-I.jsonl and shard-I.sarif with their manifests
# (shard-I.json.summary, shard-I.sarif.summary), all.jsonl and all.sarif
# (the merged outputs) and all.summary.json. Exits with the merge's status:
# the worst of the shards' (2 over 1 over 0), or 2 when the shards do not
# merge. TESSARIN_HOST names the program (default: tessarin-host on the
# PATH). GNU parallel runs the shards here; with --sshlogin it runs them on
# other machines.
set -eu
tree=$1
shards=$2
out=$3
host=${TESSARIN_HOST:-tessarin-host}
mkdir -p "$out"

# Every shard lists the whole tree and checks its own part of it; the
# manifest in --summary-json says which.
seq "$shards" | parallel --will-cite \
    "$host" --shard {}/"$shards" --json --output "$out"/shard-{}.jsonl \
    --summary-json "$out"/shard-{}.json.summary "$tree" || true
seq "$shards" | parallel --will-cite \
    "$host" --shard {}/"$shards" --format sarif --output "$out"/shard-{}.sarif \
    --summary-json "$out"/shard-{}.sarif.summary "$tree" 2> /dev/null || true

status=0
"$host" merge --format json --output "$out/all.jsonl" --summary-json "$out/all.summary.json" \
    "$out"/shard-*.json.summary || status=$?
sarif=0
"$host" merge --format sarif --output "$out/all.sarif" "$out"/shard-*.sarif.summary || sarif=$?
exit $((status > sarif ? status : sarif))
