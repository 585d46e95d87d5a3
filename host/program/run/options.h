// The program's command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "checked_output.h"

namespace tessarin_host {

enum class ReportFormat { Text, Json, Sarif };

struct Options {
    // Files and folders, as named.
    std::vector<std::string> files;
    // A file that names more, one a line; "-" for the standard input.
    std::optional<std::string> filesFrom;
    // Passed to the command as its argument, as text; none: the command's
    // own default.
    std::optional<std::string> threshold;
    // Instead, each object's threshold is this fraction of its bounding box
    // diagonal.
    std::optional<double> thresholdRel;
    ReportFormat format = ReportFormat::Text;
    // The reports go to this file instead of the standard output.
    std::optional<std::string> output;
    // Locations of duplicate edges per result of the SARIF log (default
    // 100, at most 1000), and pairs per object listed with --locations
    // (default 1000).
    std::size_t maxLocations = 1000;
    // List each object's duplicate pairs with their places in the file.
    bool locations = false;
    // Write each file's overlay, its welded copy, into these folders.
    std::optional<std::string> overlay;
    std::optional<std::string> fix;
    // The welded copies leave out the later face of each doubled pair.
    bool dropDoubledFaces = false;
    // Write them over files that are there already.
    bool force = false;
    // Write the HTML report of the run to this file.
    std::optional<std::string> html;
    bool quiet = false;
    std::optional<std::string> summaryJson;
    // Files checked at once; 0: one for each processor.
    std::size_t jobs = 0;
    bool check = false;
    // The program's own findings checked beside the duplicate edges, as
    // MeshFindingBits: all by default.
    unsigned meshChecks = 0xfu;
    // With --check: the duplicate pairs of one object that fail it.
    long long failOn = 1;
    bool noProgress = false;
    // Print the files the run would check, one a line, and check nothing.
    bool listFiles = false;
    // Check the vertices of STL and glTF files as the file stores them.
    bool noJoin = false;
    // Empty: the plug-in beside the program.
    std::string plugin;
    // Check only shard `index` (from 1) of `count` of the file list.
    struct Shard {
        std::size_t index = 0;
        std::size_t count = 0;
    };
    std::optional<Shard> shard;
    // A previous run's JSON Lines: with --check only objects that are new
    // or worse than there fail it.
    std::optional<std::string> baseline;
    // This run is a job of another, which feeds it files (job_runner.h).
    bool jobWorker = false;
};

// Fills `options` from the command line. Returns an exit status when the
// program is to end at once: 0 after writing the help to `output`; 2 after a
// message on the error stream for a usage error (an unknown option, no file,
// an option whose value is missing or empty, a threshold that is not a
// positive number, a --shard that is not I/N with 1 <= I <= N, more than
// 1000 locations for a SARIF log) or for help that could not be written.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options,
                                CheckedOutput& output);

} // namespace tessarin_host
