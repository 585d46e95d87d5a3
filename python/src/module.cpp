// _tessarin: the compiled half of the Python package tessarin. The package
// (tessarin/__init__.py) checks its arguments and shapes the results; this
// runs the checks in the host, without Python's lock, and turns what they
// found into numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "file_list.h"
#include "file_outcome.h"
#include "host_session.h"
#include "interrupt_scope.h"
#include "run_summary.h"

namespace py = pybind11;

namespace tessarin_python {

namespace {

using tessarin_host::FacePlace;

// Turns a flat list into a numpy array: {0, 1, 1, 2} with 2 columns becomes [[0, 1], [1, 2]],
// while 1 column gives a one-dimensional array. The size must be a multiple of the columns, since
// the loop writes every entry of the list into the rows * columns cells. An empty list with 2
// columns gives the shape (0, 2).
py::array_t<std::int64_t> Rows(const std::vector<int>& flat, py::ssize_t columns) {
    const py::ssize_t rows = static_cast<py::ssize_t>(flat.size()) / columns;
    py::array_t<std::int64_t> array(columns == 1 ? std::vector<py::ssize_t>{rows}
                                                 : std::vector<py::ssize_t>{rows, columns});
    std::int64_t* data = array.mutable_data();
    for (std::size_t k = 0; k < flat.size(); ++k) {
        data[k] = flat[k];
    }
    return array;
}

// A place becomes a tuple of its kind and its number or pointer, so Python tells the kinds apart
// by the first item; a place of no kind becomes None.
py::object PlaceObject(const FacePlace& place) {
    switch (place.kind) {
    case FacePlace::Kind::Line:
        return py::make_tuple("line", place.number);
    case FacePlace::Kind::Face:
        return py::make_tuple("face", place.number);
    case FacePlace::Kind::Primitive:
        return py::make_tuple("primitive", place.pointer);
    case FacePlace::Kind::None:
        break;
    }
    return py::none();
}

// Makes Python objects throughout, so the caller must hold Python's lock, as for FileDict.
py::dict ObjectDict(const ObjectArrays& found) {
    py::dict object;
    object["name"] = found.name;
    object["edge_count"] = found.edgeCount;
    object["threshold"] = found.threshold;
    object["joined_vertices"] = found.joinedVertices;
    object["edge_vertices"] = Rows(found.edgeVertices, 2);
    object["pairs"] = Rows(found.pairs, 2);
    py::array_t<double> differences(static_cast<py::ssize_t>(found.largestDifferences.size()));
    std::copy(found.largestDifferences.begin(), found.largestDifferences.end(),
              differences.mutable_data());
    object["largest_differences"] = differences;
    py::list places;
    // Two places belong to each pair, so tuple k / 2 goes with the row of the same number in
    // "pairs": four places make two tuples. The test on k + 1 keeps the second read inside the
    // list.
    for (std::size_t k = 0; k + 1 < found.places.size(); k += 2) {
        places.append(
            py::make_tuple(PlaceObject(found.places[k]), PlaceObject(found.places[k + 1])));
    }
    object["places"] = places;
    object["selected_edges"] = Rows(found.selectedEdges, 1);
    // Tests whether there is a message, not whether it has text: an empty message reaches Python
    // as "" and a missing one as None. The error below has no such difference, so its empty text
    // becomes None.
    object["message"] = found.message ? py::object(py::str(*found.message)) : py::none();
    object["cancelled"] = found.cancelled;
    object["error"] =
        found.error.empty() ? py::object(py::none()) : py::object(py::str(found.error));
    return object;
}

py::dict FileDict(const FileFindings& findings) {
    py::dict file;
    file["file"] = findings.file;
    py::list objects;
    for (const ObjectArrays& object : findings.objects) {
        objects.append(ObjectDict(object));
    }
    file["objects"] = objects;
    file["problem"] = findings.problem ? py::object(py::str(*findings.problem)) : py::none();
    file["line"] = findings.problemLine;
    file["out_of_memory"] = findings.outOfMemory;
    file["warnings"] = findings.warnings;
    file["outcome"] = findings.outcomeJson;
    return file;
}

Thresholds ThresholdsOf(std::optional<double> absolute, std::optional<double> relative) {
    return {absolute, relative};
}

// Returns the findings of the files checked and whether Ctrl-C came. If it comes during the third
// of five files, that file is finished, the last two are not begun, and the caller gets three
// results with the flag true.
py::tuple CheckFiles(const std::vector<std::string>& files, std::optional<double> threshold,
                     std::optional<double> thresholdRel, bool join, unsigned readingThreads,
                     bool catchInterrupt) {
    std::vector<FileFindings> checked;
    bool interrupted = false;
    {
        // No Python object may be touched in this block. The scope is declared second and so ends
        // first: the former Ctrl-C handler is back before Python's lock is taken again. Both also
        // happen when the check throws, so pybind11 turns the exception into a Python one with the
        // lock held.
        py::gil_scoped_release unlocked;
        InterruptScope scope(catchInterrupt);
        checked = CheckMeshFiles(files, ThresholdsOf(threshold, thresholdRel), join, readingThreads,
                                 InterruptScope::Interrupted());
        // Copied while the scope lasts, because the next scope's constructor sets the shared flag
        // back to false.
        interrupted = InterruptScope::Interrupted().load();
    }
    py::list results;
    for (const FileFindings& findings : checked) {
        results.append(FileDict(findings));
    }
    return py::make_tuple(results, interrupted);
}

// The array flags make pybind11 convert the input to packed, row-ordered doubles and 64-bit
// integers, copying where needed. The plain pointer reads below depend on that layout.
py::tuple CheckArrays(py::array_t<double, py::array::c_style | py::array::forcecast> vertices,
                      py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> sizes,
                      py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> corners,
                      const std::string& name, std::optional<double> threshold,
                      std::optional<double> thresholdRel, bool catchInterrupt) {
    // The arrays' shapes and values are checked by the package.
    tessarin_host::MeshFile mesh;
    const std::size_t vertexCount = static_cast<std::size_t>(vertices.shape(0));
    mesh.positions.resize(vertexCount);
    const double* xyz = vertices.data();
    for (std::size_t k = 0; k < vertexCount; ++k) {
        // Row k begins at entry 3 * k, so vertex 2 is read from entries 6, 7 and 8; the array must
        // have three columns.
        mesh.positions[k] = {xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2]};
    }
    mesh.polygonSizes.assign(sizes.data(), sizes.data() + sizes.size());
    mesh.polygonVertices.assign(corners.data(), corners.data() + corners.size());
    // One object covering all the polygons, added after the sizes are in because it takes their
    // number. Its name is left empty; the caller's name goes to CheckMesh by itself.
    mesh.objects.push_back({"", 0, mesh.polygonSizes.size()});
    ObjectArrays found;
    bool interrupted = false;
    {
        // The mesh is by now a full copy, so the check reads no numpy memory while other Python
        // threads may be changing it.
        py::gil_scoped_release unlocked;
        InterruptScope scope(catchInterrupt);
        found = CheckMesh(std::move(mesh), name, ThresholdsOf(threshold, thresholdRel));
        interrupted = InterruptScope::Interrupted().load();
    }
    return py::make_tuple(ObjectDict(found), interrupted);
}

py::dict ListFiles(const std::vector<std::string>& names) {
    tessarin_host::FileList list;
    {
        // The files are listed without Python's lock into a plain C++ list; the tuples are made
        // only after the block, once the lock is back.
        py::gil_scoped_release unlocked;
        list = tessarin_host::ListFiles(names);
    }
    py::list files;
    for (const tessarin_host::ListedFile& file : list.files) {
        files.append(py::make_tuple(file.path, file.problem));
    }
    py::dict listed;
    listed["files"] = files;
    listed["skipped"] = list.skipped;
    listed["warnings"] = list.warnings;
    return listed;
}

// Gives a file that has only a problem text the same JSON form as a checked file's "outcome", so
// that SummaryJson can count both alike.
std::string ProblemOutcome(const std::string& file, const std::string& problem) {
    tessarin_host::FileOutcome outcome;
    outcome.file = file;
    outcome.problem = problem;
    return tessarin_host::FileOutcomeJson(outcome);
}

// Reads each outcome back from its JSON, so the texts must be ones that FileOutcomeJson wrote.
// Files skipped or not checked have no outcome to add and come in as plain counts.
std::string SummaryJson(const std::vector<std::string>& outcomes, std::size_t filesSkipped,
                        std::size_t filesNotChecked, double seconds) {
    tessarin_host::RunSummary summary;
    for (const std::string& outcome : outcomes) {
        summary.Add(tessarin_host::FileOutcomeOfJson(outcome));
    }
    summary.filesSkipped = filesSkipped;
    summary.filesNotChecked = filesNotChecked;
    summary.seconds = seconds;
    return tessarin_host::SummaryJson(summary);
}

} // namespace

} // namespace tessarin_python

PYBIND11_MODULE(_tessarin, module) {
    using namespace tessarin_python;
    module.doc() = "The compiled half of tessarin: use the package's own functions.";
    // Python's lock is released for the whole call, so other Python threads go on while this one
    // waits for the host mutex or loads the library.
    module.def("load_plugin", &LoadPluginOnce, py::arg("path"),
               py::call_guard<py::gil_scoped_release>());
    module.def("default_threshold", []() { return DefaultThreshold(); });
    // No argument has a default here, so the package passes each one; None for a threshold arrives
    // as an empty optional.
    module.def("check_files", &CheckFiles, py::arg("files"), py::arg("threshold"),
               py::arg("threshold_rel"), py::arg("join"), py::arg("reading_threads"),
               py::arg("catch_interrupt"));
    module.def("check_arrays", &CheckArrays, py::arg("vertices"), py::arg("sizes"),
               py::arg("corners"), py::arg("name"), py::arg("threshold"), py::arg("threshold_rel"),
               py::arg("catch_interrupt"));
    module.def("list_files", &ListFiles, py::arg("names"));
    module.def("problem_outcome", &ProblemOutcome, py::arg("file"), py::arg("problem"));
    module.def("summary_json", &SummaryJson, py::arg("outcomes"), py::arg("files_skipped"),
               py::arg("files_not_checked"), py::arg("seconds"));
}
