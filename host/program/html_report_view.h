// Choosing what the 3D view of an object draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "html_report.h"

namespace tessarin_host {

// Other edges drawn at most, per view. 200,000 lines plus the duplicates
// keep a 1M-edge object's page at a few megabytes, opening in about a second
// and turning at the screen's rate on a desktop GPU (see docs/html-report.md
// for what was measured).
constexpr std::size_t kOtherEdgeBudget = 200000;

// Throws std::invalid_argument, naming `object`, when a pair names an edge
// that `mesh` does not have, or an edge a vertex.
void CheckViewReferences(const HtmlReportMesh& mesh, const std::vector<HtmlReportPair>& pairs,
                         const std::string& object);

// Chooses the edges of the view of `object`'s mesh: the edges of its pairs
// always; of the others, `otherEdgeBudget` at most: those that share a
// vertex with a duplicate first, evenly spread over them in mesh order when
// they are too many, then an even spread over the rest.
// Throws as CheckViewReferences does.
ViewGeometry ChooseViewGeometry(const HtmlReportMesh& mesh,
                                const std::vector<HtmlReportPair>& pairs, const std::string& object,
                                std::size_t otherEdgeBudget = kOtherEdgeBudget);

} // namespace tessarin_host
