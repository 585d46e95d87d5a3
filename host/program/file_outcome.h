// What checking one file found, as plain data: what the summary counts and
// the SARIF log reports, and what a job sends back for its file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tessarin_host {

struct DuplicateEdgeLocation {
    int edge = 0;
    // Its vertex 0 and vertex 1 as the file numbers its vertices.
    std::array<long long, 2> vertices{};
    // The line of the first face that uses it; 0 when not known.
    std::size_t line = 0;
    // The first other duplicate edge that it matches; -1 when not known.
    int partner = -1;
};

struct ObjectOutcome {
    std::string fullName;
    int edges = 0;
    // The threshold the run used: as passed to the command, or the
    // command's own default.
    std::string threshold;
    // As the run's report counted them.
    long long duplicatePairs = 0;
    // The edges selected as duplicates, and where the first of them stand
    // (at most as many as a result may list).
    long long duplicateEdges = 0;
    std::vector<DuplicateEdgeLocation> locations;
    bool cancelled = false;
    // The error that the run logged, when it ended with one.
    std::string error;
    // Against a baseline: "new", "worse", "unchanged" or "better"; empty
    // without one.
    std::string baseline = {};
};

struct FileOutcome {
    std::string file;
    // Set when the file could not be read or checked, with the line to blame
    // (0 for none).
    std::optional<std::string> problem;
    std::size_t problemLine = 0;
    std::vector<ObjectOutcome> objects;
    // The outputs of the file that could not be written (its overlay, its
    // welded copy), each with why. Given a default, so that an outcome
    // may be written without it.
    std::vector<std::string> unwritten = {};
};

// As one line of JSON, and back; FileOutcomeOfJson throws
// std::invalid_argument for a text that is not one.
std::string FileOutcomeJson(const FileOutcome& outcome);
FileOutcome FileOutcomeOfJson(const std::string& text);

} // namespace tessarin_host
