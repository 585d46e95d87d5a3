// The program's own findings of an object as its page's view draws them.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "html_report_view.h"
#include "mesh_file.h"
#include "placed_findings.h"

namespace tessarin_host {

// The findings `findings` of the file's object `object`, as the view is to
// draw them in the object's vertex numbers (`vertices`, its ObjectVertices;
// `hostEdges`, its edges): the edges of reversed copies and zero-length
// edges as lines, a zero-length edge also as a point at its vertex 0, having
// no length to see; doubled faces as their outlines; unwelded vertex groups
// as points. Each keeps its first `items` items, fewer when their lines and
// points would pass kFindingShapeBudget. Nothing is searched: the items are
// those the findings hold, placed as the file numbers them
// (`firstVertexNumber` is the number of the file's first vertex).
std::vector<HtmlReportFinding> PageFindings(const MeshFile& file, const FileObject& object,
                                            const std::vector<int>& vertices,
                                            const std::vector<std::array<int, 2>>& hostEdges,
                                            const std::vector<PlacedFinding>& findings,
                                            long long firstVertexNumber, std::size_t items);

// Whether any of the findings holds an item for the page to draw.
bool AnyItems(const std::vector<PlacedFinding>& findings);

} // namespace tessarin_host
