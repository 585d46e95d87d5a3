/*
 * Turns placed findings back into the object's own vertex numbers, as lines and points for a page
 * to draw. PageFindings first collects the polygons of the doubled faces it may draw, so that
 * FirstCorners can find where their corners begin in one walk, and then converts each finding's
 * items. Vertex numbers of the file go through LocalVertex, which needs the object's vertex list
 * ascending, while edge numbers index `hostEdges` directly. An item is added whole or not at all.
 */
#include "page_findings.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace tessarin_host {

namespace {

// The object's vertex that is the file's vertex `fileVertex`.
int LocalVertex(const std::vector<int>& vertices, long long fileVertex) {
    // The index found is the object's number for the vertex. With `vertices` 4, 7, 9, file vertex
    // 7 gives 1, while 8 lands on 9, differs from it and throws.
    const auto at = std::lower_bound(vertices.begin(), vertices.end(), fileVertex);
    if (at == vertices.end() || *at != fileVertex) {
        throw std::invalid_argument("a finding names vertex " + std::to_string(fileVertex) +
                                    ", which its object does not use");
    }
    return static_cast<int>(at - vertices.begin());
}

// Where the corners of some of the file's polygons begin in its corner list.
class FirstCorners {
public:
    // For `polygons`, faces of `object`, by one walk over the object's faces.
    FirstCorners(const MeshFile& file, const FileObject& object, std::vector<std::size_t> polygons)
        : m_polygons(std::move(polygons)) {
        // Sorted so that one forward walk meets them in order and Of can search them. A polygon
        // given twice stays twice, with the same start in both places.
        std::sort(m_polygons.begin(), m_polygons.end());
        m_starts.resize(m_polygons.size());
        std::size_t corner = 0;
        // The corner list runs through the whole file, so the polygons before the object have to
        // be counted past.
        for (std::size_t p = 0; p < object.firstPolygon; ++p) {
            corner += static_cast<std::size_t>(file.polygonSizes[p]);
        }
        std::size_t next = 0;
        // Ends as soon as the last polygon asked for has its start. A polygon before the object or
        // past the end of the file is never passed in this way, and the checked at() then throws
        // instead of letting the walk run on. With sizes 4, 3, 4 and an object that begins at
        // polygon 0, polygon 2 starts at corner 7.
        for (std::size_t p = object.firstPolygon; next < m_polygons.size(); ++p) {
            for (; next < m_polygons.size() && m_polygons[next] == p; ++next) {
                m_starts[next] = corner;
            }
            corner += static_cast<std::size_t>(file.polygonSizes.at(p));
        }
    }
    // Expects one of the polygons given.
    std::size_t Of(std::size_t polygon) const {
        return m_starts[static_cast<std::size_t>(
            std::lower_bound(m_polygons.begin(), m_polygons.end(), polygon) - m_polygons.begin())];
    }

private:
    std::vector<std::size_t> m_polygons;
    std::vector<std::size_t> m_starts;
};

// The polygons of the doubled faces that the page may draw.
std::vector<std::size_t> DoubledFacePolygons(const std::vector<PlacedFinding>& findings,
                                             std::size_t items) {
    std::vector<std::size_t> polygons;
    for (const PlacedFinding& finding : findings) {
        // Must keep the same item limit as PageFindings, since FirstCorners can answer only for
        // the polygons collected here.
        for (std::size_t k = 0; k < std::min(items, finding.items.size()); ++k) {
            for (const FaceInFile& face : finding.items[k].faces) {
                // Faces are numbered from 1 in a finding and from 0 in `polygonSizes`.
                polygons.push_back(static_cast<std::size_t>(face.face - 1));
            }
        }
    }
    return polygons;
}

} // namespace

bool AnyItems(const std::vector<PlacedFinding>& findings) {
    // Goes by the items held, not by the count: a finding that counts 3 but keeps no items gives
    // nothing to draw.
    return std::any_of(findings.begin(), findings.end(),
                       [](const PlacedFinding& finding) { return !finding.items.empty(); });
}

std::vector<HtmlReportFinding> PageFindings(const MeshFile& file, const FileObject& object,
                                            const std::vector<int>& vertices,
                                            const std::vector<std::array<int, 2>>& hostEdges,
                                            const std::vector<PlacedFinding>& findings,
                                            long long firstVertexNumber, std::size_t items) {
    const FirstCorners firstCorners(file, object, DoubledFacePolygons(findings, items));

    std::vector<HtmlReportFinding> drawn;
    for (const PlacedFinding& finding : findings) {
        // A finding without items still gets its shape, so the result has one entry per finding,
        // in the same order.
        HtmlReportFinding& shape = drawn.emplace_back();
        shape.name = finding.name;
        const bool zeroLength = finding.name == "zero-length-edges";
        for (std::size_t k = 0; k < std::min(items, finding.items.size()); ++k) {
            const FindingItem& item = finding.items[k];
            std::vector<std::array<int, 2>> lines;
            std::vector<int> points;
            for (const EdgeInFile& edge : item.edges) {
                lines.push_back(hostEdges.at(static_cast<std::size_t>(edge.edge)));
                if (zeroLength) {
                    points.push_back(lines.back()[0]);
                }
            }
            for (const FaceInFile& face : item.faces) {
                const auto polygon = static_cast<std::size_t>(face.face - 1);
                const std::size_t first = firstCorners.Of(polygon);
                const auto corners = static_cast<std::size_t>(file.polygonSizes[polygon]);
                for (std::size_t c = 0; c < corners; ++c) {
                    lines.push_back(
                        {LocalVertex(vertices, file.polygonVertices[first + c]),
                         LocalVertex(vertices, file.polygonVertices[first + (c + 1) % corners])});
                }
            }
            for (long long vertex : item.vertices) {
                // Takes the file's numbering off again: with `firstVertexNumber` 1, vertex 5 is
                // position 4 in the file.
                points.push_back(LocalVertex(vertices, vertex - firstVertexNumber));
            }
            // The item's lines and points are gathered apart and measured before they are added,
            // so none is drawn in part. The first item that does not fit ends the finding, even if
            // a later one would fit, and `shape.items` therefore counts an unbroken run from the
            // first item.
            if (shape.lines.size() + shape.points.size() + lines.size() + points.size() >
                kFindingShapeBudget) {
                break;
            }
            shape.lines.insert(shape.lines.end(), lines.begin(), lines.end());
            shape.points.insert(shape.points.end(), points.begin(), points.end());
            ++shape.items;
        }
    }
    return drawn;
}

} // namespace tessarin_host
