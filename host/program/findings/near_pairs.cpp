/*
 * Lists the matching pairs of records, each packed into one 64-bit number, from a candidate search
 * that yields both compared matches and groups still to be compared.
 */
#include "near_pairs.h"

#include "scan_candidates.h"

namespace tessarin_host {

std::vector<std::uint64_t> NearPairs(const std::vector<EdgeRecord>& records, double threshold) {
    std::vector<std::uint64_t> pairs;
    // Negated so that a NaN threshold returns empty too.
    if (!(threshold > 0.0) || records.size() < 2) {
        return pairs;
    }
    ScanCandidates candidates;
    FindScanCandidates(records, threshold, candidates);
    for (std::size_t p = 0; p < records.size(); ++p) {
        const std::uint64_t high = std::uint64_t{p} << 32;
        // The search compared these already.
        for (std::uint32_t m = candidates.matchStart[p]; m < candidates.matchStart[p + 1]; ++m) {
            if (candidates.matched[m] > p) {
                // For p = 2 and a match at 5 this gives 2 * 2^32 + 5 = 8589934597.
                pairs.push_back(high | candidates.matched[m]);
            }
        }
        const std::uint32_t group = candidates.groupOf[p];
        if (group == kNoGroup) {
            continue;
        }
        for (std::uint32_t m = candidates.groupStart[group]; m < candidates.groupStart[group + 1];
             ++m) {
            const std::uint32_t q = candidates.members[m];
            if (q > p && EdgeRecordsMatch(records[p], records[q], threshold)) {
                // Group partners follow the matched ones, so the second positions for one p need
                // not ascend.
                pairs.push_back(high | q);
            }
        }
    }
    return pairs;
}

} // namespace tessarin_host
