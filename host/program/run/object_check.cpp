#include "object_check.h"

#include <algorithm>
#include <optional>

#include "error_lines.h"
#include "json_output.h"
#include "number_text.h"
#include "object_run.h"
#include "placed_findings.h"
#include "run_summary.h"
#include "standin.h"
#include "text_encoding.h"
#include "text_report.h"
#include "text_scan.h"
#include "xsi_siobject.h"
#include "xsi_value.h"

namespace tessarin_host {

namespace {

// The pairs that a text report lists, with --locations; the JSON record
// lists up to --max-locations.
constexpr std::size_t kPairsShown = 5;

// The program's own findings of an object when --checks names none.
const std::vector<PlacedFinding> kNoFindings;

// One line for an object that --quiet shows.
std::string QuietLine(const std::string& file, const ObjectOutcome& object, const RunRecord& run) {
    std::string line = ShownName(file) + ": " + object.fullName + ": ";
    line += object.duplicatePairs == 1 ? "1 duplicate pair"
                                       : std::to_string(object.duplicatePairs) + " duplicate pairs";
    if (object.cancelled) {
        line += " before the run was cancelled";
    }
    if (!run.selectedEdges.empty()) {
        line += ", edges" + EdgeNumbersText(run.selectedEdges);
    }
    return line + FindingsQuietText(object.findings) + "\n";
}

ObjectOutcome OutcomeOf(const std::wstring& fullName, int edges, const std::string& threshold,
                        const RunRecord& run) {
    ObjectOutcome object;
    object.fullName = WideToUtf8(fullName);
    object.edges = edges;
    object.threshold = threshold;
    if (run.messageBox) {
        object.duplicatePairs = ReportedDuplicatePairs(run.messageBox->text).value_or(0);
    }
    object.duplicateEdges = static_cast<long long>(run.selectedEdges.size());
    object.cancelled = run.cancelled;
    if (const standin::LogLine* error = run.FirstError()) {
        object.error = WideToUtf8(error->text);
    }
    return object;
}

// What the object's record shows before the command's run.
ObjectReport ReportBeforeRun(const FileInCheck& checked, std::size_t k) {
    const BuiltObject& built = checked.objects[k];
    XSI::SIObject object(built.object);
    ObjectReport report;
    report.file = checked.file;
    report.object = object.GetName().GetWideString();
    report.fullName = object.GetFullName().GetWideString();
    report.edges = standin::EdgeCount(built.object);
    report.readSeconds = checked.readSeconds + built.seconds;
    if (k < checked.joinedVertices.size()) {
        report.joinedVertices = checked.joinedVertices[k];
    }
    report.threshold = checked.thresholdValues[k];
    return report;
}

// The object's findings after its run: the program's own in the record and
// the outcome (every item of them in `mended`, when given, for the welded
// copy to mend), and those the outputs take.
ObjectFindings FindingsAfterRun(const FileInCheck& checked, std::size_t k, ObjectReport& report,
                                ObjectOutcome& found, MeshFindings* mended) {
    const CheckSettings& settings = checked.settings;
    if (k < checked.ownFindings.size()) {
        OwnFindings& own = checked.ownFindings[k];
        report.findings = std::move(own.placed);
        report.findingItems = settings.findingItems;
        found.findings = *report.findings;
        for (PlacedFinding& finding : found.findings) {
            finding.items.resize(std::min(finding.items.size(), settings.maxLocations));
        }
        if (mended) {
            *mended = std::move(own.mended);
        }
    }
    const MeshFile& mesh = checked.mesh;
    if (k >= mesh.objects.size()) {
        return {};
    }
    return FindObjectFindings(mesh, mesh.objects[k], standin::MeshEdges(checked.objects[k].object),
                              FoundEdges(report.run), report.threshold, checked.firstVertexNumber,
                              checked.wanted, report.findings ? *report.findings : kNoFindings);
}

// Tells `sink` what the report kind shows of the checked object.
void ShowObject(const FileInCheck& checked, const ObjectReport& report, const ObjectOutcome& found,
                CheckSink& sink) {
    const std::string& file = checked.file;
    switch (checked.settings.reports) {
    case ReportKind::Text:
        sink.Output(RunResultText(report.run) +
                    (report.findings ? FindingsText(*report.findings) : std::string()) +
                    (checked.duplicates ? DuplicateReportText(*report.duplicates, kPairsShown)
                                        : std::string()));
        return;
    case ReportKind::JsonLines:
        sink.Output(JsonLine(report) + "\n");
        return;
    case ReportKind::Quiet:
        if (found.duplicateEdges > 0 || found.cancelled ||
            LargestFindingCount(found.findings) > 0) {
            sink.Output(QuietLine(file, found, report.run));
        }
        break;
    case ReportKind::None:
        break;
    }
    if (!found.error.empty()) {
        sink.Errors(ErrorLine(ShownName(file) + ": " + found.fullName + ": " + found.error));
    }
}

} // namespace

ObjectOutcome CheckObject(const FileInCheck& checked, std::size_t k, CheckSink& sink) {
    const CheckSettings& settings = checked.settings;
    const std::string& threshold = checked.thresholds[k];
    ObjectReport report = ReportBeforeRun(checked, k);
    if (settings.reports == ReportKind::Text) {
        sink.ObjectBegins();
        sink.Output(
            ObjectHeading(checked.file, report.fullName, report.edges, report.joinedVertices));
        if (settings.thresholdRel) {
            sink.Output("Threshold: " + threshold + "\n");
        }
    }
    report.run =
        RunCommandOn(checked.objects[k].object,
                     threshold.empty() ? std::nullopt : std::optional(Utf8ToWide(threshold)));
    ObjectOutcome found = OutcomeOf(
        report.fullName, report.edges,
        threshold.empty() ? ShortestText(settings.defaultThreshold) : threshold, report.run);
    MeshFindings mended;
    ObjectFindings findings =
        FindingsAfterRun(checked, k, report, found, checked.duplicates ? &mended : nullptr);
    // Once the last object's findings are made nothing takes the scene any
    // more: its meshes are let go before the weld and the file's outputs
    // take their room.
    if (k + 1 == checked.objects.size()) {
        standin::ClearScene();
    }
    if (settings.baseline) {
        found.baseline =
            BaselineState(*settings.baseline, checked.file, found.fullName, found.duplicatePairs);
        report.baseline = found.baseline;
    }
    found.locations = std::move(findings.edgePlaces);
    if (settings.pagePairs) {
        found.pagePairs = std::move(findings.pagePairs);
        found.pageView = std::move(findings.pageView);
    }
    // After the findings above: with --fix it welds the object's faces in
    // the file's mesh.
    if (checked.duplicates) {
        report.duplicates = checked.duplicates->ObjectDone(k, found.fullName, report.threshold,
                                                           report.run, findings, mended);
    }
    sink.ObjectChecked(report, findings);
    ShowObject(checked, report, found, sink);
    return found;
}

} // namespace tessarin_host
