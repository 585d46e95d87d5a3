// What the program writes for machines: one JSON object per examined
// object (JSON Lines).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "locate_and_weld.h"
#include "placed_findings.h"
#include "run_record.h"

namespace tessarin_host {

struct ObjectReport {
    // The file as the command line names it.
    std::string file;
    std::wstring object;
    std::wstring fullName;
    int edges = 0;
    // The threshold the run was given, or the command's default.
    double threshold = 0;
    // How many of the object's vertices were joined into another of the
    // same position; none when its vertices were not joined.
    std::optional<std::size_t> joinedVertices;
    // Reading and parsing the file, plus making this object in the scene.
    double readSeconds = 0;
    RunRecord run;
    // What --locations, --overlay and --fix found and made of the object's
    // duplicates; none without them.
    std::optional<ObjectDuplicateReport> duplicates;
    // The program's own findings that were checked, with their first
    // items, of which the record lists at most `findingItems`; none when
    // none was checked.
    std::optional<std::vector<PlacedFinding>> findings = {};
    std::size_t findingItems = 0;
    // How the object compares with the baseline (BaselineState); empty
    // without one.
    std::string baseline = {};
};

// The report as one line of JSON, without the line's end:
//
//   {"file", "object", "fullName", "edges", "threshold", "joinedVertices" (0 when none
//    were),
//    "log": [{"severity", "text"}...], "messageBox": {"caption", "text"} or null,
//    "scripts": [...], "selectedEdges": [...], "activeTool",
//    "returnValue": the command's value (null, boolean, number or text),
//    "cancelled": true when the user cancelled the scan,
//    the fields of DuplicateReportJson when the report has duplicates,
//    "findings": FindingsJson's object, when --checks names any,
//    "baseline": "new" | "worse" | "unchanged" | "better" with a baseline,
//    "seconds": {"read", "command"}}
//
// Bytes of the file's name that are not UTF-8 become U+FFFD in "file"; then
// "fileBytes", after "cancelled", holds the name's bytes percent-encoded
// (PercentEncoded), so that the name is never lost. A name that is UTF-8
// has no "fileBytes".
std::string JsonLine(const ObjectReport& report);

} // namespace tessarin_host
