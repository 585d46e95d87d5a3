// tessarin-host: runs the plug-in's command on the objects of mesh files in
// the stand-in host, and shows what the host shows.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "checked_output.h"
#include "interrupt.h"
#include "json_output.h"
#include "live_display.h"
#include "mesh_file.h"
#include "object_run.h"
#include "options.h"
#include "plugin_location.h"
#include "program_arguments.h"
#include "program_observer.h"
#include "scene_building.h"
#include "standard_streams.h"
#include "standin.h"
#include "terminal.h"
#include "text_encoding.h"
#include "text_output.h"
#include "xsi_siobject.h"

namespace {

using namespace tessarin_host;

constexpr int kDuplicatesFound = 1;
constexpr int kFailure = 2;

// Takes what the checks of the files give, in order: writes the reports on
// the output, text or JSON, and the files' problems on the error stream, and
// keeps the verdict.
class Reports {
public:
    Reports(const Options& options, CheckedOutput& output) : m_options(options), m_output(output) {}

    void Warning(const std::string& file, const std::string& warning) {
        std::fputs(("warning: " + file + ": " + warning + "\n").c_str(), stderr);
    }
    // The file cannot be read, is malformed, or could not be checked to its
    // end.
    void Problem(const std::string& file, std::size_t line, const std::string& what) {
        std::fputs(("error: " + FileProblemText(file, line, what)).c_str(), stderr);
        m_failed = true;
    }
    // An object is about to be examined: its report, without the run.
    void Starting(const ObjectReport& report) {
        if (!m_options.json) {
            Write(report.file, (m_firstObject ? "" : "\n") +
                                   ObjectHeading(report.file, report.fullName, report.edges));
        }
        m_firstObject = false;
    }
    // Its run is done. A cancelled run is no verdict: it fails the check.
    void Done(const ObjectReport& report) {
        const RunRecord& run = report.run;
        m_foundDuplicates = m_foundDuplicates || run.FoundDuplicates();
        m_failed = m_failed || run.LoggedError() || run.cancelled;
        Write(report.file, m_options.json ? JsonLine(report) + "\n" : RunResultText(run));
    }

    // The output failed: the reports are lost, and checking more files would
    // only lose theirs.
    bool Stopped() const { return m_output.Failed(); }
    int ExitStatus() const {
        if (m_failed || m_output.Failed()) {
            return kFailure;
        }
        return m_options.check && m_foundDuplicates ? kDuplicatesFound : 0;
    }

private:
    void Write(const std::string& file, const std::string& text) {
        if (m_output.Failed()) {
            return;
        }
        m_output.Write(text);
        if (m_output.Failed()) {
            std::fputs(("error: cannot write the report of " + file + " to " + m_output.Name() +
                        ": " + m_output.Failure() + "\n")
                           .c_str(),
                       stderr);
        }
    }

    const Options& m_options;
    CheckedOutput& m_output;
    bool m_firstObject = true;
    bool m_failed = false;
    bool m_foundDuplicates = false;
};

// Checks one file: reads it, makes its objects in a scene of their own, and
// runs the command on each in turn, telling `reports` of each before and
// after its run.
void CheckFile(const std::string& file, const std::optional<std::wstring>& threshold,
               Reports& reports) {
    using Clock = std::chrono::steady_clock;
    try {
        const Clock::time_point start = Clock::now();
        MeshFile mesh = ReadMeshFile(ArgumentPath(file));
        const double readSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (const std::string& warning : mesh.warnings) {
            reports.Warning(file, warning);
        }
        const std::vector<BuiltObject> objects =
            BuildScene(mesh, ArgumentPath(file).stem().string());
        mesh = MeshFile();
        for (const BuiltObject& built : objects) {
            XSI::SIObject object(built.object);
            ObjectReport report{file,
                                object.GetName().GetWideString(),
                                object.GetFullName().GetWideString(),
                                standin::EdgeCount(built.object),
                                readSeconds + built.seconds,
                                {}};
            reports.Starting(report);
            if (reports.Stopped()) {
                break;
            }
            report.run = RunCommandOn(built.object, threshold);
            reports.Done(report);
        }
    } catch (const MeshFileError& error) {
        reports.Problem(file, error.Line(), error.what());
    } catch (const std::bad_alloc&) {
        reports.Problem(file, 0, "out of memory");
    } catch (const std::exception& error) {
        reports.Problem(file, 0, error.what());
    }
    // One scene per file: its objects' names are its own, and its meshes are
    // let go before the next file is read.
    standin::ClearScene();
}

} // namespace

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    CheckedOutput output(stdout, "standard output");
    Options options;
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<const char*> argumentTexts;
    for (const std::string& argument : arguments) {
        argumentTexts.push_back(argument.c_str());
    }
    if (std::optional<int> status = ParseOptions(static_cast<int>(argumentTexts.size()),
                                                 argumentTexts.data(), options, output)) {
        return *status;
    }
    std::optional<std::wstring> threshold;
    if (options.threshold) {
        threshold = Utf8ToWide(*options.threshold);
    }

    DisplayChoices choices;
    choices.logLines = !options.json;
    choices.progressBar = !options.noProgress && IsTerminal(stderr);
    LiveDisplay display(choices, stderr);
    ProgramObserver observer(display);
    standin::SetObserver(&observer);
    InstallInterruptHandler();

    const std::filesystem::path plugin = options.plugin.empty()
                                             ? DefaultPluginPath(argv[0])
                                             : PluginPathFromArgument(options.plugin);
    std::wstring pluginName;
    try {
        pluginName = standin::LoadPlugin(PathText(plugin));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return kFailure;
    }

    Reports reports(options, output);
    for (const std::string& file : options.files) {
        if (reports.Stopped()) {
            break;
        }
        CheckFile(file, threshold, reports);
    }
    standin::UnloadPlugin(pluginName);
    standin::SetObserver(nullptr);
    return reports.ExitStatus();
}
