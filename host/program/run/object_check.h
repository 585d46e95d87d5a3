// Checking one object of a file in the check of the file: the command's
// run on it, its findings, and what the check shows of it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "file_check.h"
#include "file_outcome.h"
#include "locate_and_weld.h"
#include "mesh_file.h"
#include "mesh_findings.h"
#include "object_findings.h"
#include "placed_findings.h"
#include "scene_building.h"

namespace tessarin_host {

// The program's own findings of one object, made before any command's
// run: placed for the outputs, and every item as found for the welded copy
// to mend.
struct OwnFindings {
    std::vector<PlacedFinding> placed;
    MeshFindings mended;
};

// A file in its check, as the checks of its objects take it: read, its
// objects in the scene.
struct FileInCheck {
    const std::string& file;
    const CheckSettings& settings;
    // The file as read; empty when no object has findings to make.
    const MeshFile& mesh;
    const std::vector<BuiltObject>& objects;
    // The text each object's threshold is passed as; empty for the
    // command's own default.
    const std::vector<std::string>& thresholds;
    // Each object's threshold as the command reads it.
    const std::vector<double>& thresholdValues;
    // The vertices joined on reading, of each object.
    const std::vector<std::size_t>& joinedVertices;
    // What the findings of each object are made for.
    const FindingsWanted& wanted;
    long long firstVertexNumber = 0;
    double readSeconds = 0;
    // The file's overlay and welded copy; none when neither is written.
    FileDuplicates* duplicates = nullptr;
    // The own findings of each object, taken by its check; empty when
    // --checks names none.
    std::vector<OwnFindings>& ownFindings;
};

// Runs the command on the file's object `k`, makes its findings, tells
// `sink` what to show of it and returns its outcome. With a welded copy,
// welds the object's faces in the file's mesh.
ObjectOutcome CheckObject(const FileInCheck& checked, std::size_t k, CheckSink& sink);

} // namespace tessarin_host
