#!/bin/sh
# Checks a tree of mesh files in SHARDS parts, each a run of its own, as the
# machines of a batch farm would, and merges their outputs: JSON Lines by
# concatenation, SARIF logs with the SARIF multitool's merge.
#
#   examples/check_in_shards.sh TREE SHARDS OUT
#
# Leaves in OUT: files.txt (the files that one run over the tree checks, in
# its order, from tessarin-host --list-files), shard.NN (each shard's list),
# all.jsonl and all.sarif (the merged outputs). Exits with the worst status
# of the shards' runs. TESSARIN_HOST names the program (default:
# tessarin-host on the PATH), SARIF_MULTITOOL the multitool (default: npx
# @microsoft/sarif-multitool). GNU parallel runs the shards here; with
# --sshlogin it runs them on other machines.
set -eu
tree=$1
shards=$2
out=$3
host=${TESSARIN_HOST:-tessarin-host}
multitool=${SARIF_MULTITOOL:-npx @microsoft/sarif-multitool}
mkdir -p "$out"

# The folder walk's own list: each folder once, however many links lead
# to it, where find -L lists the files behind a folder link twice.
"$host" --list-files "$tree" > "$out/files.txt"
# Consecutive parts, so that the shards' outputs in shard order are the
# output of one run over the whole list.
split -d -n "l/$shards" "$out/files.txt" "$out/shard."

# Each shard's run checks its files in as many jobs as the machine has
# processors; --joblog keeps each run's exit status.
parallel --will-cite --joblog "$out/jobs.log" \
    "$host" --json --summary-json {}.summary.json --files-from {} '>' {}.jsonl ::: "$out"/shard.?? ||
    true
cat "$out"/shard.??.jsonl > "$out/all.jsonl"
parallel --will-cite --joblog +"$out/jobs.log" \
    "$host" --format sarif --output {}.sarif --files-from {} ::: "$out"/shard.?? || true
$multitool merge "$out"/shard.??.sarif --output-directory "$out" --output-file all.sarif \
    --merge-empty-logs > "$out/merge.log"

# The worst exit status of the runs: 2 over 1 over 0.
awk '$7 ~ /^[0-9]+$/ && $7 + 0 > worst { worst = $7 + 0 } END { exit worst }' "$out/jobs.log"
