// Checking one mesh file: reading it, making its objects in the host's
// scene and running the command on each, with what it shows and finds.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "baseline.h"
#include "file_outcome.h"
#include "locate_and_weld.h"
#include "object_findings.h"
#include "standin.h"

namespace tessarin_host {

struct ObjectReport;

// What a check shows of each object.
enum class ReportKind {
    // The text report, with the host's log lines.
    Text,
    // Only problems: objects with duplicate edges or findings, runs that
    // did not end well, files that could not be read.
    Quiet,
    // One JSON object an object.
    JsonLines,
    // No report at all, for a SARIF log that the run writes at its end;
    // problems are still shown.
    None,
};

struct CheckSettings {
    // The command's argument, as text; none: the command's own default.
    std::optional<std::string> threshold;
    // Instead, this fraction of each object's bounding box diagonal.
    std::optional<double> thresholdRel;
    // The command's own default, as its definition gives it, for the
    // records.
    double defaultThreshold = 0;
    ReportKind reports = ReportKind::Text;
    // The duplicate edges of each object whose places in the file are
    // gathered, for the SARIF log; 0 for none.
    std::size_t maxLocations = 0;
    // With --html: the pairs each object's page lists, at most; none for no
    // page.
    std::optional<std::size_t> pagePairs;
    // Threads that read each file; 0: one for each processor.
    unsigned readingThreads = 0;
    // Vertices of the very same position are joined, in the formats that
    // store each polygon's own.
    bool joinVertices = true;
    // The pairs listed, the overlays and the welded copies.
    DuplicateChoices duplicates;
    // The program's own findings checked, as MeshFindingBits, and the
    // items that each keeps at most (the text report shows 20 whatever
    // this is).
    unsigned meshChecks = 0;
    std::size_t findingItems = 0;
    // Each object is compared with it; none: no baseline.
    std::shared_ptr<const Baseline> baseline;
};

// Where a check puts what it shows, in order.
class CheckSink {
public:
    virtual ~CheckSink() = default;
    // For the output stream: reports.
    virtual void Output(const std::string& text) = 0;
    // For the error stream: warnings and problems.
    virtual void Errors(const std::string& text) = 0;
    // An object's text report begins; the reports of a run are set apart
    // by an empty line.
    virtual void ObjectBegins() = 0;
    // What the sink takes of each object's findings, beside what the
    // settings' outputs take.
    virtual FindingsWanted Wanted() const { return {}; }
    // An object's check is done: `report` is what its record shows, and
    // `findings` what its check found, with at least what Wanted asks.
    virtual void ObjectChecked(const ObjectReport& /*report*/, const ObjectFindings& /*findings*/) {
    }
};

// Checks one file: reads it, makes its objects in a scene of their own,
// runs the command on each in turn and tells `sink` what to show; the
// host's log lines go to its observer as they come.
// Leaves the scene empty. Never throws for the file's sake: a file that
// cannot be read or checked is the outcome's problem.
FileOutcome CheckFile(const std::string& file, const CheckSettings& settings, CheckSink& sink);

// Shows what the host shows during a check in `sink`, as the program would
// show it on its streams, for a check whose streams are not the program's.
class SinkObserver : public standin::HostObserver {
public:
    SinkObserver(const CheckSettings& settings, CheckSink& sink)
        : m_settings(settings), m_sink(sink) {}
    void LogLineAdded(const standin::LogLine& line) override;

private:
    const CheckSettings& m_settings;
    CheckSink& m_sink;
};

} // namespace tessarin_host
