#include "file_check.h"

#include <chrono>
#include <exception>
#include <new>

#include "error_lines.h"
#include "host_number.h"
#include "json_output.h"
#include "mesh_file.h"
#include "number_text.h"
#include "object_findings.h"
#include "object_run.h"
#include "placed_findings.h"
#include "program_arguments.h"
#include "relative_threshold.h"
#include "run_summary.h"
#include "scene_building.h"
#include "text_encoding.h"
#include "text_report.h"
#include "text_scan.h"
#include "xsi_decl.h"
#include "xsi_siobject.h"
#include "xsi_value.h"

namespace tessarin_host {

namespace {

// The pairs that a text report lists, with --locations; the JSON record
// lists up to --max-locations.
constexpr std::size_t kPairsShown = 5;

// The threshold each object is checked at, as the text passed to the
// command; empty for the command's own default.
std::vector<std::string> Thresholds(const std::string& file, const MeshFile& mesh,
                                    const std::vector<BuiltObject>& objects,
                                    const CheckSettings& settings, CheckSink& sink) {
    std::vector<std::string> thresholds(objects.size(), settings.threshold.value_or(""));
    if (!settings.thresholdRel) {
        return thresholds;
    }
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const std::optional<double> diagonal = BoundingBoxDiagonal(mesh, mesh.objects[k]);
        std::optional<double> threshold =
            diagonal ? ScaledThreshold(*settings.thresholdRel, *diagonal) : std::nullopt;
        if (!threshold) {
            sink.Errors(WarningLine(
                ShownName(file) + ": " +
                WideToUtf8(XSI::SIObject(objects[k].object).GetFullName().GetWideString()) +
                (diagonal ? ": its bounding box diagonal is " + ShortestText(*diagonal)
                          : std::string(": its bounding box is empty, since none of its "
                                        "vertices has three finite coordinates")) +
                ", so it is checked at " + ShortestText(*settings.thresholdRel) + " itself"));
        }
        thresholds[k] = ShortestText(threshold.value_or(*settings.thresholdRel));
    }
    return thresholds;
}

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
    for (const standin::LogLine& line : run.log) {
        if (line.severity == XSI::siErrorMsg) {
            object.error = WideToUtf8(line.text);
            break;
        }
    }
    return object;
}

} // namespace

void SinkObserver::LogLineAdded(const standin::LogLine& line) {
    if (!m_settings.json && !m_settings.quiet && !m_settings.noReports) {
        m_sink.Errors(LogLineText(line));
    }
}

FileOutcome CheckFile(const std::string& file, const CheckSettings& settings, CheckSink& sink) {
    using Clock = std::chrono::steady_clock;
    FileOutcome outcome;
    outcome.file = file;
    try {
        const Clock::time_point start = Clock::now();
        ReadingOptions reading;
        reading.threads = settings.readingThreads;
        reading.joinVertices = settings.joinVertices;
        MeshFile mesh = ReadMeshFile(ArgumentPath(file), reading);
        const double readSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (const std::string& warning : mesh.warnings) {
            sink.Errors(WarningLine(ShownName(file) + ": " + warning));
        }
        const std::vector<BuiltObject> objects =
            BuildScene(mesh, ArgumentPath(file).stem().string());
        const std::vector<std::string> thresholds = Thresholds(file, mesh, objects, settings, sink);
        const std::vector<std::size_t> joinedVertices = mesh.joinedVertices;
        FindingsWanted wanted = sink.Wanted();
        wanted.edgePlaces = std::max(wanted.edgePlaces, settings.maxLocations);
        if (settings.pagePairs) {
            wanted.pairs = std::max(wanted.pairs.value_or(0), *settings.pagePairs);
            wanted.pageView = true;
        }
        const std::optional<MeshFormatName> format = MeshFormatOfName(ArgumentPath(file));
        const long long firstVertexNumber = format ? format->firstVertexNumber : 0;
        // The program's own findings of every object, before any command's
        // run: their searches' memory is given back before the plug-in takes
        // its own, and the file's mesh need not outlast them.
        const auto thresholdOf = [&](std::size_t k) {
            return thresholds[k].empty() ? settings.defaultThreshold
                                         : HostNumber(thresholds[k]).value();
        };
        std::vector<std::vector<PlacedFinding>> placedFindings(
            settings.meshChecks ? std::min(objects.size(), mesh.objects.size()) : 0);
        for (std::size_t k = 0; k < placedFindings.size(); ++k) {
            placedFindings[k] = FindPlacedFindings(
                mesh, mesh.objects[k],
                FileEdgesOf(mesh, mesh.objects[k], standin::MeshEdges(objects[k].object)),
                thresholdOf(k), firstVertexNumber, settings.meshChecks,
                std::max(settings.findingItems, kFindingItemsShown));
        }
        // The file's mesh is kept only when its objects have findings to
        // make.
        if (!settings.duplicates.Any() && !WantsAny(wanted)) {
            mesh = MeshFile();
        }
        std::optional<FileDuplicates> duplicates;
        if (settings.duplicates.Any()) {
            duplicates.emplace(settings.duplicates, file, mesh, reading);
            wanted = EitherWanted(wanted, duplicates->Wanted());
        }
        const bool textReports = !settings.json && !settings.quiet && !settings.noReports;
        for (std::size_t k = 0; k < objects.size(); ++k) {
            const BuiltObject& built = objects[k];
            XSI::SIObject object(built.object);
            ObjectReport report;
            report.file = file;
            report.object = object.GetName().GetWideString();
            report.fullName = object.GetFullName().GetWideString();
            report.edges = standin::EdgeCount(built.object);
            report.readSeconds = readSeconds + built.seconds;
            if (k < joinedVertices.size()) {
                report.joinedVertices = joinedVertices[k];
            }
            report.threshold = thresholdOf(k);
            if (textReports) {
                sink.ObjectBegins();
                sink.Output(
                    ObjectHeading(file, report.fullName, report.edges, report.joinedVertices));
                if (settings.thresholdRel) {
                    sink.Output("Threshold: " + thresholds[k] + "\n");
                }
            }
            report.run = RunCommandOn(built.object, thresholds[k].empty()
                                                        ? std::nullopt
                                                        : std::optional(Utf8ToWide(thresholds[k])));
            ObjectOutcome found = OutcomeOf(
                report.fullName, report.edges,
                thresholds[k].empty() ? ShortestText(settings.defaultThreshold) : thresholds[k],
                report.run);
            if (k < placedFindings.size()) {
                report.findings = std::move(placedFindings[k]);
                report.findingItems = settings.findingItems;
                found.findings = *report.findings;
                for (PlacedFinding& finding : found.findings) {
                    finding.items.resize(std::min(finding.items.size(), settings.maxLocations));
                }
            }
            ObjectFindings findings;
            if (k < mesh.objects.size()) {
                findings = FindObjectFindings(
                    mesh, mesh.objects[k], standin::MeshEdges(built.object), FoundEdges(report.run),
                    report.threshold, firstVertexNumber, wanted);
            }
            if (settings.baseline) {
                found.baseline =
                    BaselineState(*settings.baseline, file, found.fullName, found.duplicatePairs);
                report.baseline = found.baseline;
            }
            found.locations = std::move(findings.edgePlaces);
            if (settings.pagePairs) {
                found.pagePairs = std::move(findings.pagePairs);
                found.pageView = std::move(findings.pageView);
            }
            // After the findings above: with --fix it welds the object's
            // faces in `mesh`.
            if (duplicates) {
                report.duplicates = duplicates->ObjectDone(k, found.fullName, report.threshold,
                                                           report.run, findings);
            }
            sink.ObjectChecked(report, findings);
            if (settings.noReports) {
                if (!found.error.empty()) {
                    sink.Errors(
                        ErrorLine(ShownName(file) + ": " + found.fullName + ": " + found.error));
                }
            } else if (settings.json) {
                sink.Output(JsonLine(report) + "\n");
            } else if (!settings.quiet) {
                sink.Output(RunResultText(report.run) +
                            (report.findings ? FindingsText(*report.findings) : std::string()) +
                            (duplicates ? DuplicateReportText(*report.duplicates, kPairsShown)
                                        : std::string()));
            } else {
                if (found.duplicateEdges > 0 || found.cancelled ||
                    LargestFindingCount(found.findings) > 0) {
                    sink.Output(QuietLine(file, found, report.run));
                }
                if (!found.error.empty()) {
                    sink.Errors(
                        ErrorLine(ShownName(file) + ": " + found.fullName + ": " + found.error));
                }
            }
            outcome.objects.push_back(std::move(found));
        }
        if (duplicates) {
            FileDuplicateReport done = duplicates->FileDone();
            if (textReports) {
                sink.Output(done.written);
            }
            if (!done.warnings.empty()) {
                sink.Errors(done.warnings);
            }
            for (const std::string& failure : done.failures) {
                sink.Errors(ErrorLine(ShownName(file) + ": " + failure));
            }
            outcome.unwritten = std::move(done.failures);
        }
    } catch (const MeshFileError& error) {
        for (const std::string& warning : error.Warnings()) {
            sink.Errors(WarningLine(ShownName(file) + ": " + warning));
        }
        outcome.problem = error.what();
        outcome.problemLine = error.Line();
    } catch (const std::bad_alloc&) {
        outcome.problem = "out of memory";
    } catch (const std::exception& error) {
        outcome.problem = error.what();
    }
    if (outcome.problem) {
        sink.Errors(ErrorLine(FileProblemText(file, outcome.problemLine, *outcome.problem)));
    }
    // One scene per file: its objects' names are its own, and its meshes are
    // let go before the next file is read.
    standin::ClearScene();
    return outcome;
}

} // namespace tessarin_host
