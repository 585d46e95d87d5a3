// What the 3D view of an object draws: every duplicate edge, and as many of
// the other edges as keep a browser turning the view smoothly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "html_report.h"

namespace tessarin_host {

// Other edges drawn at most, per view. 200,000 lines plus the duplicates
// keep a 1M-edge object's page at a few megabytes, opening in about a second
// and turning at the screen's rate on a desktop GPU (see the README's
// section on the HTML report for what was measured).
constexpr std::size_t kOtherEdgeBudget = 200000;

struct ViewGeometry {
    // The centre of the box around the vertices that can be drawn, taken off
    // every position so that single precision keeps the detail of far-out
    // objects.
    std::array<double, 3> offset{};
    // Half that box's diagonal; 1 when it is a single point or there is no
    // vertex to draw.
    double radius = 1.0;
    // x, y, z of each vertex drawn, less `offset`.
    std::vector<float> positions;
    // Vertex pairs, indices into `positions`: first the duplicate edges, in
    // the order of the mesh; then the other edges drawn, those that touch a
    // duplicate before the rest, each group in an order whose every prefix
    // is an even spread over it, so that the page can draw fewer of them
    // while the view turns.
    std::vector<std::uint32_t> lines;
    // The mesh index of each duplicate edge, ascending, each once: line i
    // of `lines` for i below its size.
    std::vector<std::int32_t> duplicateEdges;
    // The object's other edges, and how many of them are drawn.
    std::size_t otherEdges = 0;
    std::size_t otherEdgesDrawn = 0;
    // Other edges left out because an end has a coordinate that is not a
    // finite number, or lies 1e30 or more from the duplicates' centre: none
    // of them could be shown.
    std::size_t undrawable = 0;
};

// Throws std::invalid_argument when a pair of the object names an edge that
// its mesh does not have, or an edge a vertex.
void CheckViewReferences(const HtmlReportObject& object);

// Chooses the edges of the object's view: the edges of its pairs always;
// of the others, `otherEdgeBudget` at most: those that share a vertex with a
// duplicate first, evenly spread over them in mesh order when they are too
// many, then an even spread over the rest.
// Throws as CheckViewReferences does.
ViewGeometry ChooseViewGeometry(const HtmlReportObject& object,
                                std::size_t otherEdgeBudget = kOtherEdgeBudget);

} // namespace tessarin_host
