#!/usr/bin/env bash
# --baseline: against a previous run's records, one object got worse and one
# better; with --check only the worse one fails, the records and the SARIF
# log say how each compares, and an unreadable baseline is an error.
#   baseline_test.sh TESSARIN_HOST SOURCE_DIR
set -euo pipefail
host=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
fail() { echo "$*" >&2; exit 1; }
mkdir assets
cp "$source"/examples/split_seam.obj "$source"/examples/two_parts.obj \
    "$source"/examples/split_diagonal.off assets/
# What the old run found: split_seam had 1 pair (2 now: worse), split_strip
# 3 (1 now: better), split_diagonal 1 (as now), and a file since deleted had
# 2; panel is not in it.
record() {
    printf '{"file":"%s","fullName":"%s","messageBox":{"caption":"Tessarin","text":"Found : %s duplicate edge[s]."}}\n' \
        "$1" "$2" "$3"
}
{
    record assets/split_diagonal.off split_diagonal 1
    record assets/split_seam.obj split_seam 1
    record assets/two_parts.obj two_parts.split_strip 3
    record assets/gone.obj gone 2
} > old.jsonl

code=0
"$host" --check --json --baseline old.jsonl assets > new.jsonl 2> /dev/null || code=$?
[ "$code" -eq 1 ] || fail "a worse object exits with $code, not 1"
[ "$(jq -c '[.fullName, .baseline]' new.jsonl | tr -d '\n')" = \
    '["split_diagonal","unchanged"]["split_seam","worse"]["two_parts.panel","new"]["two_parts.split_strip","better"]' ] ||
    fail "the records' baseline states are wrong: $(jq -c '[.fullName, .baseline]' new.jsonl)"

code=0
"$host" --check --checks duplicate-edges --format sarif --output new.sarif --summary-json summary.json \
    --baseline old.jsonl assets 2> /dev/null || code=$?
[ "$code" -eq 1 ] || fail "the SARIF run exits with $code, not 1"
"$source"/tests/sarif/check-sarif.js new.sarif
[ "$(jq -c '[.runs[0].results[] | [.properties.object, .baselineState]]' new.sarif)" = \
    '[["split_diagonal","unchanged"],["split_seam","updated"],["two_parts.split_strip","updated"],["gone","absent"]]' ] ||
    fail "the results' baseline states are wrong: $(jq -c '.runs[0].results' new.sarif)"
[ "$(jq -c .baseline summary.json)" = '{"new":1,"worse":1,"unchanged":1,"better":1,"absent":1}' ] ||
    fail "the summary's baseline counts are wrong: $(cat summary.json)"

# With the worse object as it was, only what is no worse is left: status 0
# for the duplicate edges. The records above hold no findings, so the
# program's own findings (split_seam's unwelded vertices) are new and fail.
record assets/split_seam.obj split_seam 2 >> old.jsonl
"$host" --check --quiet --checks duplicate-edges --baseline old.jsonl assets 2> /dev/null ||
    fail "nothing new or worse still fails the check"
code=0
"$host" --check --quiet --baseline old.jsonl assets > /dev/null 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "findings that the baseline does not hold exit with $code, not 1"

# A baseline that a run wrote holds the findings too: the same tree passes,
# in the program and in jobs, which read the baseline each (files this small
# are otherwise checked in the program itself); one finding more fails.
"$host" --json assets > whole.jsonl 2> /dev/null || true
"$host" --check --quiet --baseline whole.jsonl assets 2> /dev/null ||
    fail "the tree against its own run's records fails the check"
TESSARIN_JOBS_FOR_ANY_WORK=1 "$host" --check --quiet -j 2 --baseline whole.jsonl assets 2> /dev/null ||
    fail "nothing new or worse fails the check in jobs"
jq -c 'if .fullName == "split_seam" then .findings["unwelded-vertices"].count -= 1 else . end' \
    whole.jsonl > fewer.jsonl
code=0
"$host" --check --quiet --baseline fewer.jsonl assets > /dev/null 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "a finding that grew beyond the baseline exits with $code, not 1"

# An unreadable baseline is an error, never a pass.
for baseline in missing.jsonl bad.jsonl; do
    echo 'not json' > bad.jsonl
    code=0
    "$host" --check --baseline "$baseline" assets > /dev/null 2> errors || code=$?
    [ "$code" -eq 2 ] || fail "the baseline $baseline exits with $code, not 2"
    grep -q "baseline $baseline" errors || fail "the error does not name $baseline: $(cat errors)"
done
echo "only new or worse objects fail against the baseline"
