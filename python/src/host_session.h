// The one host of the process, with the plug-in loaded in it, and what the
// module checks there: files as tessarin-host checks them, and meshes
// given as arrays. One check at a time: callers from several threads wait
// their turn.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "mesh_file.h"
#include "object_arrays.h"

namespace tessarin_python {

struct Thresholds {
    // As tessarin-host's --threshold and --threshold-rel; neither: the
    // command's own default.
    std::optional<double> absolute;
    std::optional<double> relative;
};

struct FileFindings {
    std::string file;
    std::vector<ObjectArrays> objects;
    // Why the file could not be read or checked, with the line to blame (0
    // for none); none when it was checked.
    std::optional<std::string> problem;
    std::size_t problemLine = 0;
    bool outOfMemory = false;
    // What the reader passed over, and what the check warned of, a line
    // each.
    std::vector<std::string> warnings;
    // The outcome as one line of JSON, as a job sends it back: what the
    // run's summary counts.
    std::string outcomeJson;
};

// Loads the plug-in library at `path` into the host, once; later calls
// with another path are an error (std::runtime_error), as is a library that
// does not load.
void LoadPluginOnce(const std::string& path);

// The command's own default threshold. Expects the plug-in loaded.
double DefaultThreshold();

// Checks `file` as tessarin-host --locations does, every pair listed.
// Expects the plug-in loaded; never throws for the file's sake.
FileFindings CheckMeshFile(const std::string& file, const Thresholds& thresholds, bool join);

// Checks each file in turn, until `stop` is set: the findings of the files
// checked, in order. `readingThreads` read each file (0: one for each
// processor); a worker among others reads with one, as tessarin-host's jobs
// do.
std::vector<FileFindings> CheckMeshFiles(const std::vector<std::string>& files,
                                         const Thresholds& thresholds, bool join,
                                         unsigned readingThreads, const std::atomic<bool>& stop);

// Checks a mesh given as its vertices and polygons (`mesh` with its one
// object), as one object named `name`, the way CheckMeshFile checks an
// object of a file. Expects the plug-in loaded.
ObjectArrays CheckMesh(tessarin_host::MeshFile mesh, const std::string& name,
                       const Thresholds& thresholds);

} // namespace tessarin_python
