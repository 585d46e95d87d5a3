// The HTML report of a run: one page, readable offline, with a table of
// every file and object checked and a 3D view of each object that has
// duplicate edges or findings of the program's own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "html_report_view.h"

namespace tessarin_host {

struct HtmlFindingCount {
    // As --checks names it: "reversed-copies" and the like.
    std::string name;
    // Pairs, pairs, groups or edges.
    long long count = 0;
};

struct HtmlReportObject {
    // UTF-8, as the host names the object.
    std::string name;
    std::string fullName;
    int edgeCount = 0;
    // The duplicate pairs that the run found: half its matches.
    long long pairCount = 0;
    // Empty when the object's check finished; otherwise why it did not
    // ("cancelled", "stopped: ..."), and its counts are partial.
    std::string incomplete;
    // The program's own findings that were checked, in the order of
    // --checks' names, each with its count.
    std::vector<HtmlFindingCount> findings;
    // For an object with duplicates or findings, what its view draws and
    // its pairs in the order they are to be listed (they may be fewer than
    // pairCount), as its check made them. The object gets a 3D view when
    // its view is given.
    std::optional<ViewGeometry> view;
    std::vector<HtmlReportPair> pairs;
};

struct HtmlReportFile {
    // As the user named it.
    std::string path;
    // Empty unless the file could not be checked: then what was wrong, as
    // the program reports it ("line 3: vertex index 9 names no vertex").
    std::string error;
    std::vector<HtmlReportObject> objects;
};

struct HtmlReport {
    // The run's threshold, as the command took it ("0.001").
    std::string threshold;
    std::vector<HtmlReportFile> files;
    // Files that the run left unchecked, once it was cancelled.
    std::size_t filesNotChecked = 0;
};

// Writes the page: everything it needs, three.js included, is in it. The
// caller checks `out` afterwards; nothing here reports a failed write.
// Throws std::invalid_argument when a pair of an object names an edge that
// its view does not draw as a duplicate, or a line or point of the view a
// vertex it does not have.
void WriteHtmlReport(const HtmlReport& report, std::ostream& out);

} // namespace tessarin_host
