/*
 * Turns the outcomes of a run into the model of its HTML page. Each file gets its error text and a
 * row per object from the outcome alone. If an object finished with duplicates, the file is then
 * read again and the duplicates searched anew, to fill in the geometry and pairs of such objects.
 * The rows are made before that, so a failure in the second reading costs views and adds a
 * warning, but loses no row.
 */
#include "html_run_report.h"

#include <algorithm>
#include <exception>

#include "object_duplicates.h"
#include "pair_report.h"
#include "program_arguments.h"
#include "text_encoding.h"
#include "xsi_value.h"

namespace tessarin_host {

namespace {

// Decides both whether a file is read again and which of its objects get a view, so the two
// choices agree.
bool HasDuplicatesToShow(const ObjectOutcome& object) {
    return object.duplicateEdges > 0 && !object.cancelled && object.error.empty();
}

// A threshold's text as the command reads it: by the host's conversion.
double ThresholdOf(const ObjectOutcome& object, double defaultThreshold) {
    // Empty text means that the object has no threshold of its own.
    if (object.threshold.empty()) {
        return defaultThreshold;
    }
    XSI::CValue value(Utf8ToWide(object.threshold).c_str());
    value.ChangeType(XSI::CValue::siDouble);
    return static_cast<double>(value);
}

// The object's mesh and pairs for its view: its own vertices only, in file
// order, and its edges in the host's numbering.
void AddView(const MeshFile& mesh, const FileObject& object, double threshold,
             std::size_t mostPairs, long long firstVertexNumber, HtmlReportObject& shown) {
    // Searched with the object's own threshold, as another one could give other pairs than the
    // counts in its row.
    const ObjectDuplicates found = FindObjectDuplicates(mesh, object, threshold, mostPairs);
    std::vector<int> vertices;
    for (const EdgeLocation& edge : found.edges) {
        vertices.insert(vertices.end(), edge.vertices.begin(), edge.vertices.end());
    }
    // Sorted and without repeats, the list is both the set of vertices used and the table that
    // `rank` searches.
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    for (int vertex : vertices) {
        shown.mesh.positions.push_back(mesh.positions[static_cast<std::size_t>(vertex)]);
    }
    // Gives a vertex of the file its index among those kept, by binary search. Edges (12, 7) and
    // (7, 30) keep vertices 7, 12, 30 and become (1, 0) and (0, 2).
    auto rank = [&](int vertex) {
        return static_cast<int>(std::lower_bound(vertices.begin(), vertices.end(), vertex) -
                                vertices.begin());
    };
    // Added in the order of found.edges, so an edge has the same index in both lists.
    for (const EdgeLocation& edge : found.edges) {
        shown.mesh.edges.push_back({rank(edge.vertices[0]), rank(edge.vertices[1])});
    }
    for (const PairInFile& pair : PairsInFile(found, mesh, firstVertexNumber)) {
        HtmlReportPair listed;
        for (std::size_t k = 0; k < 2; ++k) {
            listed.edges[k] = pair.edges[k].edge;
            listed.fileVertices[k] = pair.edges[k].vertices;
            // A place of another kind has a number that is not a line, so it is given as 0, not
            // known.
            listed.lines[k] = pair.edges[k].place.kind == FacePlace::Kind::Line
                                  ? static_cast<std::size_t>(pair.edges[k].place.number)
                                  : 0;
        }
        listed.largestDifference = pair.largestDifference;
        shown.pairs.push_back(listed);
    }
}

} // namespace

HtmlReport HtmlReportOfRun(const std::vector<FileOutcome>& outcomes, const std::string& threshold,
                           double defaultThreshold, std::size_t mostPairs,
                           std::vector<std::string>& warnings) {
    HtmlReport report;
    report.threshold = threshold;
    for (const FileOutcome& outcome : outcomes) {
        HtmlReportFile file;
        file.path = outcome.file;
        if (outcome.problem) {
            file.error = (outcome.problemLine ? "line " + std::to_string(outcome.problemLine) + ": "
                                              : std::string()) +
                         *outcome.problem;
        }
        for (const ObjectOutcome& object : outcome.objects) {
            HtmlReportObject shown;
            shown.fullName = object.fullName;
            // The part after the last dot: "Scene.Cube" gives "Cube". Without a dot, rfind returns
            // npos, which plus 1 wraps to 0, and the whole name is kept.
            shown.name = object.fullName.substr(object.fullName.rfind('.') + 1);
            shown.edgeCount = object.edges;
            shown.pairCount = object.duplicatePairs;
            file.objects.push_back(std::move(shown));
        }
        if (std::any_of(outcome.objects.begin(), outcome.objects.end(), HasDuplicatesToShow)) {
            try {
                const MeshFile mesh = ReadMeshFile(ArgumentPath(outcome.file));
                // Outcomes and objects are matched by index below, so their counts must agree.
                if (mesh.objects.size() != outcome.objects.size()) {
                    throw MeshFileError(0, "it has changed since it was checked");
                }
                const std::optional<MeshFormatName> format =
                    MeshFormatOfName(ArgumentPath(outcome.file));
                for (std::size_t k = 0; k < outcome.objects.size(); ++k) {
                    if (HasDuplicatesToShow(outcome.objects[k])) {
                        AddView(mesh, mesh.objects[k],
                                ThresholdOf(outcome.objects[k], defaultThreshold), mostPairs,
                                format ? format->firstVertexNumber : 0, file.objects[k]);
                    }
                }
            } catch (const std::exception& error) {
                // Caught per file, so that the remaining files still get their views.
                warnings.push_back(outcome.file +
                                   ": no 3D view in the HTML report: " + error.what());
            }
        }
        report.files.push_back(std::move(file));
    }
    return report;
}

} // namespace tessarin_host
