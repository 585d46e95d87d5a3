// tessarin-host: runs the plug-in's command on the objects of mesh files in
// the stand-in host, and shows what the host shows.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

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
#include "standin.h"
#include "terminal.h"
#include "text_encoding.h"
#include "text_output.h"
#include "xsi_siobject.h"

namespace {

using namespace tessarin_host;

constexpr int kDuplicatesFound = 1;
constexpr int kFailure = 2;

class FileChecker {
public:
    explicit FileChecker(const Options& options) : m_options(options) {
        if (options.threshold) {
            m_threshold = Utf8ToWide(*options.threshold);
        }
    }

    void Check(const std::string& file);
    int ExitStatus() const {
        return m_failed ? kFailure : (m_options.check && m_foundDuplicates ? kDuplicatesFound : 0);
    }

private:
    void Report(const std::string& file, std::size_t line, const std::string& what) {
        std::fputs(("error: " + FileProblemText(file, line, what)).c_str(), stderr);
        m_failed = true;
    }
    void Output(const std::string& text) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }

    const Options& m_options;
    std::optional<std::wstring> m_threshold;
    bool m_firstObject = true;
    bool m_failed = false;
    bool m_foundDuplicates = false;
};

void FileChecker::Check(const std::string& file) {
    using Clock = std::chrono::steady_clock;
    try {
        const Clock::time_point start = Clock::now();
        ReadingChoices choices;
        choices.joinVertices = !m_options.noJoin;
        MeshFile mesh = ReadMeshFile(ArgumentPath(file), choices);
        const double readSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (const std::string& warning : mesh.warnings) {
            std::fputs(("warning: " + file + ": " + warning + "\n").c_str(), stderr);
        }
        const std::vector<BuiltObject> objects =
            BuildScene(mesh, ArgumentPath(file).stem().string());
        const std::vector<std::size_t> joinedVertices = std::move(mesh.joinedVertices);
        mesh = MeshFile();
        for (std::size_t k = 0; k < objects.size(); ++k) {
            const BuiltObject& built = objects[k];
            XSI::SIObject object(built.object);
            ObjectReport report;
            report.file = file;
            report.object = object.GetName().GetWideString();
            report.fullName = object.GetFullName().GetWideString();
            report.edges = standin::EdgeCount(built.object);
            if (k < joinedVertices.size()) {
                report.joinedVertices = joinedVertices[k];
            }
            report.readSeconds = readSeconds + built.seconds;
            if (!m_options.json) {
                Output((m_firstObject ? "" : "\n") +
                       ObjectHeading(file, report.fullName, report.edges, report.joinedVertices));
            }
            m_firstObject = false;
            report.run = RunCommandOn(built.object, m_threshold);
            m_foundDuplicates = m_foundDuplicates || report.run.FoundDuplicates();
            m_failed = m_failed || report.run.LoggedError();
            Output(m_options.json ? JsonLine(report) + "\n"
                                  : SelectionText(report.run.selectedEdges));
        }
    } catch (const MeshFileError& error) {
        Report(file, error.Line(), error.what());
    } catch (const std::bad_alloc&) {
        Report(file, 0, "out of memory");
    } catch (const std::exception& error) {
        Report(file, 0, error.what());
    }
    // One scene per file: its objects' names are its own, and its meshes are
    // let go before the next file is read.
    standin::ClearScene();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<const char*> argumentTexts;
    for (const std::string& argument : arguments) {
        argumentTexts.push_back(argument.c_str());
    }
    if (std::optional<int> status =
            ParseOptions(static_cast<int>(argumentTexts.size()), argumentTexts.data(), options)) {
        return *status;
    }
    DisplayChoices choices;
    choices.logLines = !options.json;
    choices.messageBoxes = !options.json;
    choices.progressBar = !options.noProgress && IsTerminal(stderr);
    LiveDisplay display(choices, stdout, stderr);
    ProgramObserver observer(display);
    standin::SetObserver(&observer);
    InstallInterruptHandler();

    const std::filesystem::path plugin =
        options.plugin.empty() ? DefaultPluginPath(argv[0]) : ArgumentPath(options.plugin);
    std::wstring pluginName;
    try {
        pluginName = standin::LoadPlugin(plugin.string());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return kFailure;
    }

    FileChecker checker(options);
    for (const std::string& file : options.files) {
        checker.Check(file);
    }
    standin::UnloadPlugin(pluginName);
    standin::SetObserver(nullptr);
    return checker.ExitStatus();
}
