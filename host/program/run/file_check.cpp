#include "file_check.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <vector>

#include "error_lines.h"
#include "host_number.h"
#include "mesh_file.h"
#include "number_text.h"
#include "object_check.h"
#include "object_findings.h"
#include "placed_findings.h"
#include "program_arguments.h"
#include "relative_threshold.h"
#include "scene_building.h"
#include "text_encoding.h"
#include "text_report.h"
#include "text_scan.h"
#include "xsi_siobject.h"

namespace tessarin_host {

namespace {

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

// What the settings' outputs and the sink take of each object's findings.
FindingsWanted WantedBy(const CheckSettings& settings, const CheckSink& sink) {
    FindingsWanted wanted = sink.Wanted();
    wanted.edgePlaces = std::max(wanted.edgePlaces, settings.maxLocations);
    if (settings.pagePairs) {
        wanted.pairs = std::max(wanted.pairs.value_or(0), *settings.pagePairs);
        wanted.pageView = true;
    }
    return wanted;
}

// Writes the file's overlay and welded copy after its last object, telling
// `sink` what was written and what failed; returns the outputs that could
// not be written.
std::vector<std::string> WriteDuplicateOutputs(const std::string& file,
                                               const CheckSettings& settings,
                                               FileDuplicates& duplicates, CheckSink& sink) {
    FileDuplicateReport done = duplicates.FileDone();
    if (settings.reports == ReportKind::Text) {
        sink.Output(done.written);
    }
    if (!done.warnings.empty()) {
        sink.Errors(done.warnings);
    }
    for (const std::string& failure : done.failures) {
        sink.Errors(ErrorLine(ShownName(file) + ": " + failure));
    }
    return std::move(done.failures);
}

// The own findings of each of the file's objects that --checks names, with
// every item as found when the file gets a welded copy, made before any
// command's run: their searches' memory is given back before the plug-in
// takes its own, and the file's mesh need not outlast them.
std::vector<OwnFindings> FindOwnFindings(const MeshFile& mesh,
                                         const std::vector<BuiltObject>& objects,
                                         const std::vector<double>& thresholds,
                                         const CheckSettings& settings,
                                         long long firstVertexNumber) {
    std::vector<OwnFindings> own(settings.meshChecks ? std::min(objects.size(), mesh.objects.size())
                                                     : 0);
    for (std::size_t k = 0; k < own.size(); ++k) {
        own[k].placed = FindPlacedFindings(
            mesh, mesh.objects[k],
            FileEdgesOf(mesh, mesh.objects[k], standin::MeshEdges(objects[k].object)),
            thresholds[k], firstVertexNumber, settings.meshChecks,
            std::max(settings.findingItems, kFindingItemsShown),
            settings.duplicates.Any() ? &own[k].mended : nullptr);
    }
    return own;
}

// Reads the file, makes its objects in the scene and checks each, into
// `outcome`; throws for a file that cannot be read or checked.
void CheckObjectsOf(const std::string& file, const CheckSettings& settings, CheckSink& sink,
                    FileOutcome& outcome) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    ReadingOptions reading;
    reading.threads = settings.readingThreads;
    reading.joinVertices = settings.joinVertices;
    MeshFile mesh = ReadMeshFile(ArgumentPath(file), reading);
    const double readSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const std::string& warning : mesh.warnings) {
        sink.Errors(WarningLine(ShownName(file) + ": " + warning));
    }
    const std::vector<BuiltObject> objects = BuildScene(mesh, ArgumentPath(file).stem().string());
    const std::vector<std::string> thresholds = Thresholds(file, mesh, objects, settings, sink);
    std::vector<double> thresholdValues;
    for (const std::string& threshold : thresholds) {
        thresholdValues.push_back(threshold.empty() ? settings.defaultThreshold
                                                    : HostNumber(threshold).value());
    }
    const std::vector<std::size_t> joinedVertices = mesh.joinedVertices;
    FindingsWanted wanted = WantedBy(settings, sink);
    const std::optional<MeshFormatName> format = MeshFormatOfName(ArgumentPath(file));
    const long long firstVertexNumber = format ? format->firstVertexNumber : 0;
    std::vector<OwnFindings> ownFindings =
        FindOwnFindings(mesh, objects, thresholdValues, settings, firstVertexNumber);
    // The file's mesh is kept only when its objects have findings to
    // make after their runs.
    if (!settings.duplicates.Any() && !WantsAny(wanted)) {
        mesh = MeshFile();
    }
    std::optional<FileDuplicates> duplicates;
    if (settings.duplicates.Any()) {
        duplicates.emplace(settings.duplicates, file, mesh, reading);
        wanted = EitherWanted(wanted, duplicates->Wanted());
    }
    const FileInCheck checked{.file = file,
                              .settings = settings,
                              .mesh = mesh,
                              .objects = objects,
                              .thresholds = thresholds,
                              .thresholdValues = thresholdValues,
                              .joinedVertices = joinedVertices,
                              .wanted = wanted,
                              .firstVertexNumber = firstVertexNumber,
                              .readSeconds = readSeconds,
                              .duplicates = duplicates ? &*duplicates : nullptr,
                              .ownFindings = ownFindings};
    for (std::size_t k = 0; k < objects.size(); ++k) {
        outcome.objects.push_back(CheckObject(checked, k, sink));
    }
    if (duplicates) {
        outcome.unwritten = WriteDuplicateOutputs(file, settings, *duplicates, sink);
    }
}

} // namespace

void SinkObserver::LogLineAdded(const standin::LogLine& line) {
    if (m_settings.reports == ReportKind::Text) {
        m_sink.Errors(LogLineText(line));
    }
}

FileOutcome CheckFile(const std::string& file, const CheckSettings& settings, CheckSink& sink) {
    FileOutcome outcome;
    outcome.file = file;
    try {
        CheckObjectsOf(file, settings, sink, outcome);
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
