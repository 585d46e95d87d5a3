/*
 * Picks the edges that an object's 3D view draws and packs their vertices into single-precision
 * arrays. The references are checked first, since everything after indexes without checks. The box
 * around the finite edge ends then gives the centre that each position is taken relative to. Edges
 * named by a pair are written first and outside the budget; the others are sorted into those
 * touching a duplicate and the rest, and thinned evenly to fit the budget.
 */
#include "html_report_view.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tessarin_host {

namespace {

bool IsFinite(const std::array<double, 3>& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Centre and half diagonal of the box around the finite ends of the edges.
void MeasureBounds(const HtmlReportMesh& mesh, ViewGeometry& view) {
    std::array<double, 3> low;
    std::array<double, 3> high;
    // An inverted box: the first finite point replaces both bounds on each axis.
    low.fill(std::numeric_limits<double>::infinity());
    high.fill(-std::numeric_limits<double>::infinity());
    bool any = false;
    for (const std::array<int, 2>& edge : mesh.edges) {
        for (int vertex : edge) {
            const std::array<double, 3>& p = mesh.positions[static_cast<std::size_t>(vertex)];
            if (!IsFinite(p)) {
                continue;
            }
            any = true;
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], p[axis]);
                high[axis] = std::max(high[axis], p[axis]);
            }
        }
    }
    // With no finite end the view keeps its defaults, offset 0 and radius 1, instead of taking on
    // the infinities above.
    if (!any) {
        return;
    }
    std::array<double, 3> half;
    for (int axis = 0; axis < 3; ++axis) {
        // Halved first: the difference of two far-out coordinates can
        // overflow.
        half[axis] = high[axis] / 2 - low[axis] / 2;
        view.offset[axis] = low[axis] + half[axis];
    }
    const double radius = std::hypot(half[0], half[1], half[2]);
    // A single point has no size to show it at; past single precision
    // nothing can be drawn anyway.
    view.radius = radius == 0.0 ? 1.0 : std::min(radius, static_cast<double>(FLT_MAX));
}

// Takes `wanted` of the `count` members of a class, evenly spread: member j
// when the running share floor(j * wanted / count) steps up at it.
bool TakenFromSpread(std::size_t member, std::size_t count, std::size_t wanted) {
    // With count 5 and wanted 2 the share runs 0, 0, 0, 1, 1, 2, so members 2 and 4 are taken.
    // Over the whole class exactly `wanted` members are. The product is made in 64 bits: 3,000,000
    // edges times 200,000 would not fit in 32. `count` must not be 0, which holds as only members
    // of a class are asked about.
    const unsigned long long j = member;
    return (j + 1) * wanted / count > j * wanted / count;
}

} // namespace

void CheckViewReferences(const HtmlReportObject& object) {
    const std::size_t vertexCount = object.mesh.positions.size();
    const std::size_t edgeCount = object.mesh.edges.size();
    const auto fail = [&](const std::string& what) {
        throw std::invalid_argument("HTML report: object " + object.fullName + ": " + what);
    };
    for (std::size_t edge = 0; edge < edgeCount; ++edge) {
        for (int vertex : object.mesh.edges[edge]) {
            // The sign is tested before the cast, which would turn -1 into a huge index.
            if (vertex < 0 || static_cast<std::size_t>(vertex) >= vertexCount) {
                fail("edge " + std::to_string(edge) + " names vertex " + std::to_string(vertex) +
                     " of " + std::to_string(vertexCount));
            }
        }
    }
    for (const HtmlReportPair& pair : object.pairs) {
        for (int edge : pair.edges) {
            if (edge < 0 || static_cast<std::size_t>(edge) >= edgeCount) {
                fail("a pair names edge " + std::to_string(edge) + " of " +
                     std::to_string(edgeCount));
            }
        }
    }
}

ViewGeometry ChooseViewGeometry(const HtmlReportObject& object, std::size_t otherEdgeBudget) {
    CheckViewReferences(object);
    const HtmlReportMesh& mesh = object.mesh;
    ViewGeometry view;
    MeasureBounds(mesh, view);

    // Each position in single precision, relative to the centre, and
    // whether all of it is finite there.
    std::vector<std::array<float, 3>> relative(mesh.positions.size());
    std::vector<char> drawable(mesh.positions.size(), 0);
    for (std::size_t vertex = 0; vertex < mesh.positions.size(); ++vertex) {
        const std::array<double, 3>& p = mesh.positions[vertex];
        for (int axis = 0; axis < 3; ++axis) {
            // Subtracted in double and only then narrowed: 10000000.25 less a centre of 10000000
            // keeps its 0.25, which a float of the full coordinate would lose.
            relative[vertex][axis] = static_cast<float>(p[axis] - view.offset[axis]);
        }
        // A position can be finite in double and still not here: a distance of 1e39 is beyond the
        // largest float, about 3.4e38.
        drawable[vertex] = IsFinite(p) && std::isfinite(relative[vertex][0]) &&
                           std::isfinite(relative[vertex][1]) && std::isfinite(relative[vertex][2]);
    }

    // Flags rather than a list, as an edge may be in several pairs: pairs (5, 2) and (5, 9) give
    // the duplicates 2, 5, 9, ascending and each once.
    std::vector<char> isDuplicate(mesh.edges.size(), 0);
    for (const HtmlReportPair& pair : object.pairs) {
        for (int edge : pair.edges) {
            isDuplicate[static_cast<std::size_t>(edge)] = 1;
        }
    }
    // Completed over all duplicates before the others are classed, because an edge may touch a
    // duplicate that comes later in the mesh.
    std::vector<char> nearDuplicate(mesh.positions.size(), 0);
    for (std::size_t edge = 0; edge < mesh.edges.size(); ++edge) {
        if (isDuplicate[edge]) {
            view.duplicateEdges.push_back(static_cast<std::int32_t>(edge));
            for (int vertex : mesh.edges[edge]) {
                nearDuplicate[static_cast<std::size_t>(vertex)] = 1;
            }
        }
    }

    // The other edges that can be drawn fall into two classes: touching a
    // duplicate, and the rest.
    enum : char { kNotDrawable, kTouching, kRest };
    std::vector<char> otherClass(mesh.edges.size(), kNotDrawable);
    std::size_t touching = 0;
    std::size_t rest = 0;
    for (std::size_t edge = 0; edge < mesh.edges.size(); ++edge) {
        if (isDuplicate[edge]) {
            continue;
        }
        ++view.otherEdges;
        const auto [a, b] = mesh.edges[edge];
        const std::size_t v0 = static_cast<std::size_t>(a);
        const std::size_t v1 = static_cast<std::size_t>(b);
        if (!drawable[v0] || !drawable[v1]) {
            ++view.notFinite;
        } else if (nearDuplicate[v0] || nearDuplicate[v1]) {
            otherClass[edge] = kTouching;
            ++touching;
        } else {
            otherClass[edge] = kRest;
            ++rest;
        }
    }
    // Touching edges have first claim on the budget. With a budget of 200,000, 50,000 touching and
    // 1,000,000 others, all 50,000 are drawn and 150,000 of the rest. The subtraction cannot wrap,
    // as touchingWanted is at most the budget.
    const std::size_t touchingWanted = std::min(touching, otherEdgeBudget);
    const std::size_t restWanted = std::min(rest, otherEdgeBudget - touchingWanted);

    std::vector<std::int64_t> drawnIndex(mesh.positions.size(), -1);
    const auto addLine = [&](std::size_t edge) {
        for (int vertex : mesh.edges[edge]) {
            std::int64_t& index = drawnIndex[static_cast<std::size_t>(vertex)];
            if (index < 0) {
                // Read before the insertion, when the count of stored vertices is the new one's
                // index.
                index = static_cast<std::int64_t>(view.positions.size() / 3);
                const std::array<float, 3>& p = relative[static_cast<std::size_t>(vertex)];
                view.positions.insert(view.positions.end(), p.begin(), p.end());
            }
            view.lines.push_back(static_cast<std::uint32_t>(index));
        }
    };
    for (std::int32_t edge : view.duplicateEdges) {
        addLine(static_cast<std::size_t>(edge));
    }
    // Each class counts its own members, as the spread needs a member's number within its class
    // and not its mesh index.
    std::size_t touchingSeen = 0;
    std::size_t restSeen = 0;
    for (std::size_t edge = 0; edge < mesh.edges.size(); ++edge) {
        bool taken = false;
        if (otherClass[edge] == kTouching) {
            taken = TakenFromSpread(touchingSeen++, touching, touchingWanted);
        } else if (otherClass[edge] == kRest) {
            taken = TakenFromSpread(restSeen++, rest, restWanted);
        }
        if (taken) {
            addLine(edge);
            ++view.otherEdgesDrawn;
        }
    }
    return view;
}

} // namespace tessarin_host
