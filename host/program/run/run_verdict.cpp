/*
 * Gathers the outcomes of a run's files into one verdict. `failed` and `foundDuplicates` only ever
 * go from false to true here, so a later file without faults cannot undo an earlier one.
 */
#include "run_verdict.h"

#include <algorithm>

#include "placed_findings.h"

namespace tessarin_host {

bool Verdict::FindingFails(const std::string& file, const ObjectOutcome& object) const {
    for (const PlacedFinding& finding : object.findings) {
        // A limit below 1 counts as 1, so a finding with count 0 never fails, even with `failOn`
        // at 0.
        if (finding.count >= std::max(1LL, options.failOn) &&
            FindingFailsAgainstBaseline(baseline.get(), file, object.fullName, finding.name,
                                        finding.count)) {
            return true;
        }
    }
    return false;
}

void Verdict::Add(FileOutcome outcome) {
    summary.Add(outcome);
    failed = failed || outcome.problem.has_value() || !outcome.unwritten.empty();
    for (const ObjectOutcome& object : outcome.objects) {
        failed = failed || object.cancelled || !object.error.empty();
        // Against a baseline, only what is new or got worse fails.
        foundDuplicates =
            foundDuplicates ||
            (object.duplicateEdges > 0 && object.duplicatePairs >= std::max(1LL, options.failOn) &&
             FailsAgainstBaseline(object.baseline)) ||
            FindingFails(outcome.file, object);
        // Objects of a file with a problem are left out of the baseline's sets; a cancelled object
        // or one with an error is seen, but not clean.
        if (options.baseline && !outcome.problem) {
            seen.insert({outcome.file, object.fullName});
            if (object.duplicateEdges == 0 && !object.cancelled && object.error.empty()) {
                clean.insert({outcome.file, object.fullName});
            }
        }
    }
    if (options.baseline && !outcome.problem) {
        checked.insert(outcome.file);
    }
    // Outcomes are kept only for the outputs made at the end of the run. The move comes last
    // because everything above still reads `outcome`.
    if (options.format == ReportFormat::Sarif || options.html) {
        outcomes.push_back(std::move(outcome));
    }
}

} // namespace tessarin_host
