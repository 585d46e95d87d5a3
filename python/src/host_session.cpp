#include "host_session.h"

#include <mutex>
#include <stdexcept>

#include "error_lines.h"
#include "file_check.h"
#include "file_outcome.h"
#include "json_output.h"
#include "number_text.h"
#include "object_findings.h"
#include "object_run.h"
#include "relative_threshold.h"
#include "run_settings.h"
#include "scene_building.h"
#include "standin.h"
#include "text_encoding.h"
#include "xsi_siobject.h"

namespace tessarin_python {

namespace {

using namespace tessarin_host;

// Made on first use, which the language keeps to one thread. It is not recursive: a function that
// holds it must not call another that locks it.
std::mutex& HostMutex() {
    static std::mutex mutex;
    return mutex;
}

// The plug-in's name once loaded, and the library it came from.
std::optional<std::wstring> g_plugin;
std::string g_pluginPath;

// The caller holds the mutex and the plug-in is loaded; without a name in g_plugin the dereference
// below is undefined.
CheckSettings SettingsOf(const Thresholds& thresholds, bool join) {
    CheckSettings settings;
    if (thresholds.absolute) {
        settings.threshold = ShortestText(*thresholds.absolute);
    }
    settings.thresholdRel = thresholds.relative;
    // Qualified because this namespace's own DefaultThreshold locks the mutex that the caller
    // already holds.
    settings.defaultThreshold = tessarin_host::DefaultThreshold(*g_plugin);
    // Nothing is written: the sink takes each object's report as it is.
    settings.reports = ReportKind::None;
    settings.joinVertices = join;
    return settings;
}

// Keeps each object's findings, and the warnings; errors the outcome
// carries already.
class FindingsSink : public CheckSink {
public:
    explicit FindingsSink(FileFindings& findings) : m_findings(findings) {}
    void Output(const std::string&) override {}
    void Errors(const std::string& text) override {
        const std::string_view warning = kWarningLead;
        // A text shorter than the lead compares unequal, so it is passed over like any error.
        if (text.compare(0, warning.size(), warning) == 0) {
            std::string line = text.substr(warning.size());
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
            }
            m_findings.warnings.push_back(line);
        }
    }
    void ObjectBegins() override {}
    FindingsWanted Wanted() const override { return ArraysWanted(); }
    void ObjectChecked(const ObjectReport& report, const ObjectFindings& findings) override {
        m_findings.objects.push_back(ArraysOf(report, findings));
    }

private:
    FileFindings& m_findings;
};

// Runs one file with the mutex held. A problem comes back in the findings beside the warnings
// gathered so far.
FileFindings CheckLocked(const std::string& file, const CheckSettings& settings) {
    FileFindings findings;
    findings.file = file;
    FindingsSink sink(findings);
    FileOutcome outcome = CheckFile(file, settings, sink);
    findings.problem = outcome.problem;
    findings.problemLine = outcome.problemLine;
    findings.outOfMemory = outcome.problem && *outcome.problem == OutOfMemoryMessage();
    // Objects may have reached the sink before the file failed; a file with a problem gives none
    // of them.
    if (findings.problem) {
        findings.objects.clear();
    }
    findings.outcomeJson = FileOutcomeJson(outcome);
    return findings;
}

// Empties the scene when a check ends, however it ends.
struct SceneCleared {
    ~SceneCleared() { standin::ClearScene(); }
};

} // namespace

void LoadPluginOnce(const std::string& path) {
    std::lock_guard<std::mutex> lock(HostMutex());
    if (g_plugin) {
        // Paths are compared as text, so another spelling of the same library counts as a
        // different one.
        if (path != g_pluginPath) {
            throw std::runtime_error("the plug-in " + g_pluginPath + " is loaded already, so " +
                                     path + " cannot be");
        }
        return;
    }
    // When loading throws, g_plugin stays empty and a later call can try again.
    g_plugin = standin::LoadPlugin(path);
    g_pluginPath = path;
}

double DefaultThreshold() {
    std::lock_guard<std::mutex> lock(HostMutex());
    return tessarin_host::DefaultThreshold(*g_plugin);
}

FileFindings CheckMeshFile(const std::string& file, const Thresholds& thresholds, bool join) {
    std::lock_guard<std::mutex> lock(HostMutex());
    return CheckLocked(file, SettingsOf(thresholds, join));
}

std::vector<FileFindings> CheckMeshFiles(const std::vector<std::string>& files,
                                         const Thresholds& thresholds, bool join,
                                         unsigned readingThreads, const std::atomic<bool>& stop) {
    std::lock_guard<std::mutex> lock(HostMutex());
    CheckSettings settings = SettingsOf(thresholds, join);
    settings.readingThreads = readingThreads;
    std::vector<FileFindings> checked;
    for (const std::string& file : files) {
        // Looked at between files only: a file once begun is finished, and the result then holds
        // the findings of the leading files, in order.
        if (stop.load()) {
            break;
        }
        checked.push_back(CheckLocked(file, settings));
    }
    return checked;
}

ObjectArrays CheckMesh(MeshFile mesh, const std::string& name, const Thresholds& thresholds) {
    std::lock_guard<std::mutex> lock(HostMutex());
    // Declared after the lock, so it is destroyed first: the scene is emptied while the mutex is
    // still held, even when a step below throws.
    SceneCleared cleared;
    const CheckSettings settings = SettingsOf(thresholds, false);
    const std::vector<BuiltObject> objects = BuildScene(mesh, name);
    // Throws when the mesh built no object, before mesh.objects[0] is read below.
    const XSI::CRef& object = objects.at(0).object;
    ObjectReport report;
    report.fullName = XSI::SIObject(object).GetFullName().GetWideString();
    report.object = report.fullName;
    report.edges = standin::EdgeCount(object);
    // The threshold goes to the command as the shortest text of the double,
    // which the host reads back as the same double.
    std::optional<double> threshold = thresholds.absolute;
    // A relative threshold replaces an absolute one when both are given.
    if (thresholds.relative) {
        // An object without a finite box is checked at the fraction itself,
        // as tessarin-host does.
        const std::optional<double> diagonal = BoundingBoxDiagonal(mesh, mesh.objects[0]);
        threshold = (diagonal ? ScaledThreshold(*thresholds.relative, *diagonal) : std::nullopt)
                        .value_or(*thresholds.relative);
    }
    // With neither threshold given, the command gets no argument and takes its own default, which
    // the report then shows.
    report.threshold = threshold.value_or(settings.defaultThreshold);
    report.run = RunCommandOn(
        object, threshold ? std::optional(Utf8ToWide(ShortestText(*threshold))) : std::nullopt);
    // MeshEdges gives the host's own list, valid only while the object is in the scene; the arrays
    // are made before the scene is cleared on return.
    return ArraysOf(report, FindObjectFindings(mesh, mesh.objects[0], standin::MeshEdges(object),
                                               FoundEdges(report.run), report.threshold, 0,
                                               ArraysWanted()));
}

} // namespace tessarin_python
