// What checking one file found, as plain data: what the summary counts and
// the SARIF log reports, and what a job sends back for its file.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edge_locations.h"
#include "html_report.h"
#include "placed_findings.h"

namespace tessarin_host {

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
    // With --html, for an object whose run found duplicates and finished:
    // the pairs its page lists and what its view draws, as its check made
    // them. A job sends them in frames of their own (PageViewBytes).
    std::vector<HtmlReportPair> pagePairs = {};
    std::optional<ViewGeometry> pageView = {};
    // The program's own findings that were checked, each with its first
    // items (at most as many as a result may list).
    std::vector<PlacedFinding> findings = {};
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
// The objects' page views are not in it.
std::string FileOutcomeJson(const FileOutcome& outcome);
FileOutcome FileOutcomeOfJson(const std::string& text);

// Object `object`'s page pairs and view as bytes, for a job's frame to the
// program that runs it (the same program: the bytes are in its own layout),
// and back into `outcomes`, a list of the file's objects that grows to
// hold it. PageViewOfBytes throws std::invalid_argument for bytes that are
// not one.
std::string PageViewBytes(std::size_t object, const ObjectOutcome& outcome);
void AddPageViewOfBytes(std::string_view bytes, std::vector<ObjectOutcome>& outcomes);

} // namespace tessarin_host
