#include "html_report_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace tessarin_host {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// How far from the duplicates a vertex can be and still be drawn: beyond any
// real model, and far enough below single precision's 3.4e38 that the GPU's
// sums of such coordinates stay finite. A stray vertex farther out would
// otherwise squeeze the whole object into one pixel.
constexpr double kReach = 1e30;

bool IsFinite(const std::array<double, 3>& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// A box around positions, empty until one is added.
struct Box {
    std::array<double, 3> low{kInfinity, kInfinity, kInfinity};
    std::array<double, 3> high{-kInfinity, -kInfinity, -kInfinity};

    bool Empty() const { return low[0] > high[0]; }
    void Add(const std::array<double, 3>& p) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    // Halved before the difference is taken, which could overflow.
    std::array<double, 3> HalfSize() const {
        return {high[0] / 2 - low[0] / 2, high[1] / 2 - low[1] / 2, high[2] / 2 - low[2] / 2};
    }
    std::array<double, 3> Centre() const {
        const std::array<double, 3> half = HalfSize();
        return {low[0] + half[0], low[1] + half[1], low[2] + half[2]};
    }
};

// Takes `wanted` of the `count` members of a class, evenly spread: member j
// when the running share floor(j * wanted / count) steps up at it.
bool TakenFromSpread(std::size_t member, std::size_t count, std::size_t wanted) {
    const unsigned long long j = member;
    return (j + 1) * wanted / count > j * wanted / count;
}

// The edges reordered so that every prefix of the order is an even spread
// over them: by the bit-reversed place of each (0, 1/2, 1/4, 3/4, ...).
std::vector<std::size_t> InPrefixOrder(const std::vector<std::size_t>& edges) {
    const auto reversed = [](std::uint32_t place) {
        std::uint32_t bits = 0;
        for (int k = 0; k < 32; ++k, place >>= 1) {
            bits = (bits << 1) | (place & 1);
        }
        return bits;
    };
    std::vector<std::pair<std::uint32_t, std::size_t>> keyed;
    keyed.reserve(edges.size());
    for (std::size_t place = 0; place < edges.size(); ++place) {
        keyed.emplace_back(reversed(static_cast<std::uint32_t>(place)), edges[place]);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::size_t> ordered;
    ordered.reserve(edges.size());
    for (const auto& entry : keyed) {
        ordered.push_back(entry.second);
    }
    return ordered;
}

} // namespace

void CheckViewReferences(const HtmlReportMesh& mesh, const std::vector<HtmlReportPair>& pairs,
                         const std::string& object) {
    const std::size_t vertexCount = mesh.positions.size();
    const std::size_t edgeCount = mesh.edges.size();
    const auto fail = [&](const std::string& what) {
        throw std::invalid_argument("HTML report: object " + object + ": " + what);
    };
    for (std::size_t edge = 0; edge < edgeCount; ++edge) {
        for (int vertex : mesh.edges[edge]) {
            if (vertex < 0 || static_cast<std::size_t>(vertex) >= vertexCount) {
                fail("edge " + std::to_string(edge) + " names vertex " + std::to_string(vertex) +
                     " of " + std::to_string(vertexCount));
            }
        }
    }
    for (const HtmlReportPair& pair : pairs) {
        for (int edge : pair.edges) {
            if (edge < 0 || static_cast<std::size_t>(edge) >= edgeCount) {
                fail("a pair names edge " + std::to_string(edge) + " of " +
                     std::to_string(edgeCount));
            }
        }
    }
}

ViewGeometry ChooseViewGeometry(const HtmlReportMesh& mesh,
                                const std::vector<HtmlReportPair>& pairs, const std::string& object,
                                std::size_t otherEdgeBudget) {
    CheckViewReferences(mesh, pairs, object);
    std::vector<char> isDuplicate(mesh.edges.size(), 0);
    for (const HtmlReportPair& pair : pairs) {
        for (int edge : pair.edges) {
            isDuplicate[static_cast<std::size_t>(edge)] = 1;
        }
    }
    ViewGeometry view;
    std::vector<char> nearDuplicate(mesh.positions.size(), 0);
    Box duplicates;
    for (std::size_t edge = 0; edge < mesh.edges.size(); ++edge) {
        if (isDuplicate[edge]) {
            view.duplicateEdges.push_back(static_cast<std::int32_t>(edge));
            for (int vertex : mesh.edges[edge]) {
                nearDuplicate[static_cast<std::size_t>(vertex)] = 1;
                if (IsFinite(mesh.positions[static_cast<std::size_t>(vertex)])) {
                    duplicates.Add(mesh.positions[static_cast<std::size_t>(vertex)]);
                }
            }
        }
    }

    // The vertices within reach of the duplicates, and the box around those
    // of them that edges use: its centre is taken off every position, so
    // that single precision keeps the detail of far-out objects.
    const std::array<double, 3> anchor =
        duplicates.Empty() ? std::array<double, 3>{} : duplicates.Centre();
    std::vector<char> drawable(mesh.positions.size(), 0);
    for (std::size_t vertex = 0; vertex < mesh.positions.size(); ++vertex) {
        const std::array<double, 3>& p = mesh.positions[vertex];
        drawable[vertex] = IsFinite(p) && std::fabs(p[0] - anchor[0]) < kReach &&
                           std::fabs(p[1] - anchor[1]) < kReach &&
                           std::fabs(p[2] - anchor[2]) < kReach;
    }
    Box extent;
    for (const std::array<int, 2>& edge : mesh.edges) {
        for (int vertex : edge) {
            if (drawable[static_cast<std::size_t>(vertex)]) {
                extent.Add(mesh.positions[static_cast<std::size_t>(vertex)]);
            }
        }
    }
    if (!extent.Empty()) {
        view.offset = extent.Centre();
        const std::array<double, 3> half = extent.HalfSize();
        const double radius = std::hypot(half[0], half[1], half[2]);
        // A single point has no size to show it at.
        view.radius = radius > 0 ? radius : 1.0;
    }
    std::vector<std::array<float, 3>> relative(mesh.positions.size());
    for (std::size_t vertex = 0; vertex < mesh.positions.size(); ++vertex) {
        for (int axis = 0; axis < 3; ++axis) {
            relative[vertex][axis] =
                static_cast<float>(mesh.positions[vertex][axis] - view.offset[axis]);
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
            ++view.undrawable;
        } else if (nearDuplicate[v0] || nearDuplicate[v1]) {
            otherClass[edge] = kTouching;
            ++touching;
        } else {
            otherClass[edge] = kRest;
            ++rest;
        }
    }
    const std::size_t touchingWanted = std::min(touching, otherEdgeBudget);
    const std::size_t restWanted = std::min(rest, otherEdgeBudget - touchingWanted);

    std::vector<std::int64_t> drawnIndex(mesh.positions.size(), -1);
    const auto addLine = [&](std::size_t edge) {
        for (int vertex : mesh.edges[edge]) {
            std::int64_t& index = drawnIndex[static_cast<std::size_t>(vertex)];
            if (index < 0) {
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
    std::vector<std::size_t> touchingTaken;
    std::vector<std::size_t> restTaken;
    std::size_t touchingSeen = 0;
    std::size_t restSeen = 0;
    for (std::size_t edge = 0; edge < mesh.edges.size(); ++edge) {
        if (otherClass[edge] == kTouching &&
            TakenFromSpread(touchingSeen++, touching, touchingWanted)) {
            touchingTaken.push_back(edge);
        } else if (otherClass[edge] == kRest && TakenFromSpread(restSeen++, rest, restWanted)) {
            restTaken.push_back(edge);
        }
    }
    for (const std::vector<std::size_t>* taken : {&touchingTaken, &restTaken}) {
        for (std::size_t edge : InPrefixOrder(*taken)) {
            addLine(edge);
        }
    }
    view.otherEdgesDrawn = touchingTaken.size() + restTaken.size();
    return view;
}

} // namespace tessarin_host
