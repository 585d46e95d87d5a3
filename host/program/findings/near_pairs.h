// Every pair of records within the threshold of each other, found by the
// plug-in's candidate search: the engine of the mesh findings' searches.
#pragma once

#include <cstdint>
#include <vector>

#include "edge_record.h"

namespace tessarin_host {

// Each pair of records p < q (positions in `records`) for which
// EdgeRecordsMatch holds under `threshold`, as p << 32 | q, in no order.
// Records of one index never pair. Costs FindScanCandidates, linear in the
// records where few lie near one another, and one comparison per record
// pair that the candidates leave to compare.
std::vector<std::uint64_t> NearPairs(const std::vector<EdgeRecord>& records, double threshold);

} // namespace tessarin_host
