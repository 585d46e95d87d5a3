/*
 * Checks a list of mesh files with the plugin and turns the results into reports, a summary and an
 * exit status. The files are checked one after another in this program, or in several job
 * processes whose frames are put back into one stream of reports. Both ways feed the same Verdict,
 * from which the status is formed at the end. The job's side is here too: it runs the same check
 * with a sink and an observer that send frames instead of writing. The frame letters and the order
 * of frames must therefore agree between the two sides.
 */
#include "tree_run.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "file_check.h"
#include "file_list.h"
#include "interrupt.h"
#include "job_process.h"
#include "job_runner.h"
#include "jobs_display.h"
#include "live_display.h"
#include "object_run.h"
#include "plugin_location.h"
#include "program_arguments.h"
#include "program_observer.h"
#include "relative_threshold.h"
#include "run_summary.h"
#include "sarif_output.h"
#include "standin.h"
#include "terminal.h"
#include "text_output.h"

namespace tessarin_host {

namespace {

namespace fs = std::filesystem;

// Given only when the options ask for a check; a failure of the run outranks it.
constexpr int kDuplicatesFound = 1;
constexpr int kFailure = 2;

// Where the reports go: the standard output or the --output file. A write
// that fails is said once, and fails the run.
class ReportStream {
public:
    // A stream passed in here is not owned, so standard output stays open when the object goes;
    // only Open sets the ownership.
    explicit ReportStream(std::FILE* stream, std::string name)
        : m_stream(stream), m_name(std::move(name)) {}
    ~ReportStream() {
        if (m_owned) {
            std::fclose(m_stream);
        }
    }
    // Leaves `opened` untouched on failure. An existing file is emptied at once, so the caller
    // must have compared the path with the inputs before. Binary mode keeps "\n" as it is on
    // Windows.
    static bool Open(const std::string& path, std::unique_ptr<ReportStream>& opened) {
#ifdef _WIN32
        std::FILE* file = _wfopen(ArgumentPath(path).c_str(), L"wb");
#else
        std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
        if (!file) {
            std::fprintf(stderr, "error: cannot create %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
        opened = std::make_unique<ReportStream>(file, path);
        opened->m_owned = true;
        return true;
    }
    // Flushes after each text, so that a full disk or a closed pipe shows at the write that met
    // it, and callers can ask Failed and stop early. After a failure nothing more is written.
    void Write(const std::string& text) {
        if (m_failed || text.empty()) {
            return;
        }
        if (std::fwrite(text.data(), 1, text.size(), m_stream) != text.size() ||
            std::fflush(m_stream) != 0) {
            m_failed = true;
            std::fprintf(stderr, "error: cannot write the reports to %s: %s\n", m_name.c_str(),
                         std::strerror(errno));
        }
    }
    // Closing can fail even when the writes went well, so the result counts only after this call.
    // Giving up the ownership keeps the destructor, or a second call, from closing the file again.
    // Standard output is not closed; for it the result tells only whether a write failed.
    bool Close() {
        if (m_owned && std::fclose(m_stream) != 0 && !m_failed) {
            m_failed = true;
            std::fprintf(stderr, "error: cannot write the reports to %s: %s\n", m_name.c_str(),
                         std::strerror(errno));
        }
        m_owned = false;
        return !m_failed;
    }
    std::FILE* Stream() const {
        return m_stream;
    }
    bool Failed() const {
        return m_failed;
    }

private:
    std::FILE* m_stream;
    std::string m_name;
    bool m_owned = false;
    bool m_failed = false;
};

// The files a run checks, or why it cannot start.
bool ListedFiles(const Options& options, FileList& list) {
    // Names from the command line come first, then those of the file list, with "-" standing for
    // standard input. Warnings about names are printed but do not keep the run from starting.
    std::vector<std::string> names = options.files;
    if (options.filesFrom) {
        std::string text;
        if (*options.filesFrom == "-") {
            std::ostringstream in;
            char buffer[1 << 16];
            std::size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
                in.write(buffer, static_cast<std::streamsize>(got));
            }
            text = in.str();
        } else {
            std::ifstream in(ArgumentPath(*options.filesFrom), std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "error: cannot read the file list %s: %s\n",
                             options.filesFrom->c_str(), std::strerror(errno));
                return false;
            }
            std::ostringstream content;
            // An empty file puts nothing into `content`, and the text is then empty, which is no
            // error here.
            content << in.rdbuf();
            text = content.str();
        }
        std::vector<std::string> listed = NamesInFileList(text);
        names.insert(names.end(), listed.begin(), listed.end());
    }
    list = ListFiles(names);
    for (const std::string& warning : list.warnings) {
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    }
    return true;
}

// No report is ever written over a file that the run reads.
bool OutputIsAnInput(const char* option, const std::string& output, const FileList& list) {
    // The paths are compared as files, not as text, so another spelling or a link to an input is
    // found as well. With an error code instead of exceptions, an output that does not exist yet
    // simply compares as different.
    std::error_code error;
    for (const ListedFile& file : list.files) {
        if (fs::equivalent(ArgumentPath(output), ArgumentPath(file.path), error)) {
            std::fprintf(stderr, "error: %s %s names a file that is checked\n", option,
                         output.c_str());
            return true;
        }
    }
    return false;
}

// The command's own default threshold, as its definition gives it.
double DefaultThreshold(const std::wstring& plugin) {
    for (const standin::PluginView& view : standin::Plugins()) {
        for (const standin::CommandView& command : view.commands) {
            if (view.name == plugin && command.name == kCommandName && !command.arguments.empty()) {
                // ChangeType converts in place, so it works on this copy and leaves the command's
                // definition alone.
                XSI::CValue value = command.arguments[0].defaultValue;
                value.ChangeType(XSI::CValue::siDouble);
                return static_cast<double>(value);
            }
        }
    }
    // Reached when the plugin has no such command, or the command has no arguments.
    return 0;
}

// Takes the version from the registered plugin, for example "2.3" for major 2 and minor 3; it is
// empty when no plugin has that name.
SarifTool ToolOf(const std::wstring& plugin) {
    for (const standin::PluginView& view : standin::Plugins()) {
        if (view.name == plugin) {
            return {"Tessarin",
                    std::to_string(view.versionMajor) + "." + std::to_string(view.versionMinor)};
        }
    }
    return {"Tessarin", ""};
}

// Used by both the program and its jobs, so that a file is checked alike wherever it runs. A new
// option that affects the check must be set here and also passed on in JobArguments.
CheckSettings SettingsOf(const Options& options, double defaultThreshold) {
    CheckSettings settings;
    settings.threshold = options.threshold;
    settings.thresholdRel = options.thresholdRel;
    settings.defaultThreshold = defaultThreshold;
    settings.json = options.format == ReportFormat::Json;
    settings.quiet = options.quiet;
    // A SARIF log stands alone.
    settings.noReports = options.format == ReportFormat::Sarif;
    settings.maxLocations = options.format == ReportFormat::Sarif ? options.maxLocations : 0;
    return settings;
}

// Says itself why the loading failed; the caller only has to stop when it gets no name.
std::optional<std::wstring> LoadPluginOf(const Options& options, const char* argv0) {
    const fs::path plugin =
        options.plugin.empty() ? DefaultPluginPath(argv0) : ArgumentPath(options.plugin);
    try {
        return standin::LoadPlugin(plugin.string());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return std::nullopt;
    }
}

// The verdict of the files told so far.
struct Verdict {
    // Held by reference: the options must outlive the verdict.
    const Options& options;
    RunSummary summary;
    std::vector<FileOutcome> outcomes;
    bool failed = false;
    bool foundDuplicates = false;

    // Both flags only ever go from false to true, so the order of the files does not matter. An
    // object counts as having duplicates by its own pairs, not by a sum over objects: with failOn
    // 5, two objects of 4 pairs each stay below the limit. A failOn of 0 acts as 1.
    void Add(FileOutcome outcome) {
        summary.Add(outcome);
        failed = failed || outcome.problem.has_value();
        for (const ObjectOutcome& object : outcome.objects) {
            failed = failed || object.cancelled || !object.error.empty();
            foundDuplicates =
                foundDuplicates || (object.duplicateEdges > 0 &&
                                    object.duplicatePairs >= std::max(1LL, options.failOn));
        }
        // Only the SARIF log needs the outcomes after the run; otherwise they are dropped to save
        // memory. The move comes last because the loop above still reads the objects.
        if (options.format == ReportFormat::Sarif) {
            outcomes.push_back(std::move(outcome));
        }
    }
};

// Shows a file's check on the program's own streams.
class StreamSink : public CheckSink {
public:
    StreamSink(ReportStream& reports) : m_reports(reports) {}
    void Output(const std::string& text) override { m_reports.Write(text); }
    void Errors(const std::string& text) override {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
    // Puts a blank line between objects. One sink serves the whole list, so the line also parts
    // the last object of a file from the first of the next.
    void ObjectBegins() override {
        if (!m_first) {
            m_reports.Write("\n");
        }
        m_first = false;
    }

private:
    ReportStream& m_reports;
    bool m_first = true;
};

// Prints the problem as well as returning it, so it must be called once for each entry.
FileOutcome ProblemOutcome(const ListedFile& file) {
    std::fputs(("error: " + FileProblemText(file.path, 0, file.problem)).c_str(), stderr);
    return {file.path, file.problem, 0, {}};
}

// Checks in list order on the calling thread. Once the reports cannot be written the rest of the
// list is left out; the failed stream then fails the run when RunChecks closes it.
void CheckInProgram(const FileList& list, const CheckSettings& settings, ReportStream& reports,
                    Verdict& verdict) {
    StreamSink sink(reports);
    for (const ListedFile& file : list.files) {
        if (reports.Failed()) {
            break;
        }
        verdict.Add(file.problem.empty() ? CheckFile(file.path, settings, sink)
                                         : ProblemOutcome(file));
    }
}

// The arguments that make a job check as this run does.
std::vector<std::string> JobArguments(const Options& options, const char* argv0, bool progress) {
    // The limit for failing, the output path and the summary path are not passed on: jobs only
    // report outcomes, and the verdict is formed in this program.
    std::vector<std::string> arguments = {"--job-worker"};
    if (options.threshold) {
        arguments.insert(arguments.end(), {"--threshold", *options.threshold});
    }
    if (options.thresholdRel) {
        arguments.insert(arguments.end(), {"--threshold-rel", ShortestText(*options.thresholdRel)});
    }
    arguments.insert(arguments.end(),
                     {"--format", options.format == ReportFormat::Json    ? "json"
                                  : options.format == ReportFormat::Sarif ? "sarif"
                                                                          : "text"});
    arguments.insert(arguments.end(), {"--max-locations", std::to_string(options.maxLocations)});
    if (options.quiet) {
        arguments.push_back("--quiet");
    }
    if (!progress) {
        arguments.push_back("--no-progress");
    }
    // An absolute path means the same file whatever the job's current directory is.
    const fs::path plugin = options.plugin.empty() ? DefaultPluginPath(argv0)
                                                   : fs::absolute(ArgumentPath(options.plugin));
    arguments.insert(arguments.end(), {"--plugin", plugin.string()});
    return arguments;
}

// Runs the checkable files in job processes and tells their frames as if they had been checked
// here. The listener's file numbers count only the files handed to jobs, and listIndex leads back
// to the list: if entries 0 and 2 of four have problems, the files are entries 1 and 3. Placing
// the problems between them relies on the frames coming file by file in list order.
void CheckInJobs(const FileList& list, std::size_t jobs, ReportStream& reports,
                 const Options& options, const char* argv0, Verdict& verdict) {
    std::vector<std::string> files;
    std::vector<std::size_t> listIndex;
    for (std::size_t k = 0; k < list.files.size(); ++k) {
        if (list.files[k].problem.empty()) {
            files.push_back(list.files[k].path);
            listIndex.push_back(k);
        }
    }
    const bool draw = !options.noProgress && IsTerminal(stderr);
    JobsDisplay display(draw, stderr, list.files.size(), jobs);
    // The first list entry not told yet. With the files at entries 1 and 3, the first frame of
    // entry 1 tells problem 0 and moves this to 2; the first frame of entry 3 then tells problem 2
    // and moves it to 4. Further frames of the same file find nothing left to tell.
    std::size_t nextListed = 0;
    bool firstObject = true;
    // The entries that need no job, up to list entry `end`, in their place.
    auto tellProblemsBefore = [&](std::size_t end) {
        for (; nextListed < end; ++nextListed) {
            if (!list.files[nextListed].problem.empty()) {
                display.WriteOver([&] { verdict.Add(ProblemOutcome(list.files[nextListed])); });
                display.FileDone();
            }
        }
    };
    JobListener listener;
    listener.frame = [&](std::size_t file, const JobFrame& frame) {
        tellProblemsBefore(listIndex[file]);
        nextListed = listIndex[file] + 1;
        switch (frame.kind) {
        case 'O':
            display.WriteOver([&] { reports.Write(frame.bytes); });
            break;
        case 'E':
            display.WriteOver([&] {
                std::fputs(frame.bytes.c_str(), stderr);
                std::fflush(stderr);
            });
            break;
        case 'S':
            // Each job announces every object, but only this side knows which one is the first of
            // the whole run, so the blank line is decided here.
            if (!firstObject) {
                display.WriteOver([&] { reports.Write("\n"); });
            }
            firstObject = false;
            break;
        // The outcome closes a file: only now does it enter the verdict and count as done on the
        // display.
        case kOutcomeFrame:
            verdict.Add(FileOutcomeOfJson(frame.bytes));
            display.FileDone();
            break;
        default:
            break;
        }
        // With nowhere to write the reports, further checking would be wasted.
        if (reports.Failed()) {
            CancelJobs();
        }
    };
    // Stands in for the outcome of a file whose job was lost. It is recorded as a problem, so the
    // run fails, while the other files go on being told.
    listener.lost = [&](std::size_t file, const std::string& how) {
        tellProblemsBefore(listIndex[file]);
        nextListed = listIndex[file] + 1;
        FileOutcome lost{files[file], "the job checking it " + how, 0, {}};
        display.WriteOver([&] {
            std::fputs(("error: " + FileProblemText(lost.file, 0, *lost.problem)).c_str(), stderr);
        });
        verdict.Add(std::move(lost));
        display.FileDone();
    };
    listener.progress = [&](std::size_t slot, std::size_t file, const std::string& bytes) {
        display.Progress(slot, files[file], bytes);
    };
    listener.idle = [&] { display.Tick(); };

    JobSettings settings{RunningProgram(argv0), JobArguments(options, argv0, draw), jobs};
    // Registered just before the jobs start and withdrawn once RunJobs has returned, when there is
    // nothing left to cancel.
    SetJobsCancel(CancelJobs);
    std::size_t notStarted = RunJobs(files, settings, listener);
    SetJobsCancel(nullptr);
    // Files that were never started are counted and fail the run. Otherwise the problems listed
    // after the last checkable file are still untold, as no frame came to bring them up.
    if (notStarted > 0) {
        verdict.summary.filesNotChecked += notStarted;
        verdict.failed = true;
    } else {
        tellProblemsBefore(list.files.size());
    }
    display.Erase();
}

} // namespace

// Prepares the outputs, loads the plugin, checks, then writes what can only be written at the end.
// Returns 2 when anything failed, 1 when duplicates were found and the options ask for a check,
// and 0 otherwise.
int RunChecks(const Options& options, const char* argv0) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    FileList list;
    if (!ListedFiles(options, list)) {
        return kFailure;
    }
    std::unique_ptr<ReportStream> reports;
    if (options.output) {
        // The comparison must come first, since Open empties the file it names.
        if (OutputIsAnInput("--output", *options.output, list) ||
            !ReportStream::Open(*options.output, reports)) {
            return kFailure;
        }
    } else {
        reports = std::make_unique<ReportStream>(stdout, "standard output");
    }
    // This file is written only after the checks, but a wrong name is refused now, before any time
    // is spent on them.
    if (options.summaryJson && OutputIsAnInput("--summary-json", *options.summaryJson, list)) {
        return kFailure;
    }
    InstallInterruptHandler();
    // What this program's own host shows; in jobs, the jobs' hosts show the
    // runs.
    const bool reportsShown = options.format == ReportFormat::Text && !options.quiet;
    DisplayChoices choices;
    choices.logLines = reportsShown;
    choices.messageBoxes = reportsShown;
    choices.progressBar = !options.noProgress && IsTerminal(stderr);
    LiveDisplay display(choices, reports->Stream(), stderr);
    ProgramObserver observer(display);
    // Set before the plugin is loaded, so the observer is in place during loading too. It is a
    // local of this function and must be removed before returning, on the early way out as well.
    standin::SetObserver(&observer);
    std::optional<std::wstring> plugin = LoadPluginOf(options, argv0);
    if (!plugin) {
        standin::SetObserver(nullptr);
        return kFailure;
    }
    const CheckSettings settings = SettingsOf(options, DefaultThreshold(*plugin));
    Verdict verdict{options, {}, {}, false, false};
    verdict.summary.filesSkipped = list.skipped;

    std::size_t checkable = 0;
    for (const ListedFile& file : list.files) {
        checkable += file.problem.empty() ? 1 : 0;
    }
    // Without a given number there is one job for each hardware thread; that count may be 0 when
    // it is unknown, hence the lower bound of 1. More jobs than checkable files would be idle: 8
    // threads and 3 files give 3 jobs. With one file or none no process is started, and problem
    // entries are told by CheckInProgram.
    std::size_t jobs = options.jobs ? options.jobs : std::thread::hardware_concurrency();
    jobs = std::min(std::max<std::size_t>(jobs, 1), checkable);
    if (jobs <= 1) {
        CheckInProgram(list, settings, *reports, verdict);
    } else {
        // An exception here fails the run but does not end it: the plugin is still unloaded and
        // the summary still written, with the outcomes told so far.
        try {
            CheckInJobs(list, jobs, *reports, options, argv0, verdict);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "error: %s\n", error.what());
            verdict.failed = true;
        }
    }
    // Read before the plugin is unloaded, because it is looked up among the registered plugins.
    const SarifTool tool = ToolOf(*plugin);
    standin::UnloadPlugin(*plugin);
    standin::SetObserver(nullptr);

    // One log holds all files, so it can be written only now. If the current directory cannot be
    // found, the path is empty and nothing is thrown.
    if (options.format == ReportFormat::Sarif) {
        std::error_code error;
        reports->Write(SarifLog(verdict.outcomes, tool, fs::current_path(error)));
    }
    // Closed before the status is formed, so that a late write error still counts; the time taken
    // includes this writing.
    bool written = reports->Close();
    verdict.summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Goes to standard error, apart from the reports, and is printed with --quiet too.
    if (options.format != ReportFormat::Json) {
        std::fprintf(stderr, "%s\n", SummaryLine(verdict.summary).c_str());
    }
    if (options.summaryJson) {
        std::unique_ptr<ReportStream> summary;
        if (!ReportStream::Open(*options.summaryJson, summary)) {
            written = false;
        } else {
            summary->Write(SummaryJson(verdict.summary) + "\n");
            // Close stands first so that it runs even when the reports have failed already.
            written = summary->Close() && written;
        }
    }
    if (verdict.failed || !written) {
        return kFailure;
    }
    return options.check && verdict.foundDuplicates ? kDuplicatesFound : 0;
}

namespace {

// Set when the program cancels the job and never reset, so files that this job takes up later are
// cancelled too. Atomic, so that the cancel callback may set it from another thread while a check
// reads it.
std::atomic<bool> g_jobCancelled{false};

// Sends what a job's check shows back to the program that runs the job.
class FrameSink : public CheckSink {
public:
    // Keeps a reference to `send`, so the sink may live only as long as the call that handed it
    // over.
    explicit FrameSink(const std::function<void(char, std::string_view)>& send) : m_send(send) {}
    void Output(const std::string& text) override { m_send('O', text); }
    void Errors(const std::string& text) override { m_send('E', text); }
    void ObjectBegins() override { m_send('S', ""); }

private:
    const std::function<void(char, std::string_view)>& m_send;
};

// A job's view of its host: what it shows goes back as frames, its
// progress bar too (about ten times a second), and a cancelled job cancels
// each run as soon as its bar is up.
class JobObserver : public standin::HostObserver {
public:
    JobObserver(const CheckSettings& settings, bool progress)
        : m_settings(settings), m_progress(progress) {}
    // Must be called for each file before its check: it builds a new observer on that file's sink
    // and keeps the address of its `send`. Until the first call m_shown is empty, and log lines
    // and message boxes must not arrive.
    void Serve(CheckSink& sink, const std::function<void(char, std::string_view)>& send) {
        m_shown.emplace(m_settings, sink);
        m_send = &send;
    }
    void LogLineAdded(const standin::LogLine& line) override { m_shown->LogLineAdded(line); }
    void MessageBoxShown(const standin::MessageBoxRecord& box) override {
        m_shown->MessageBoxShown(box);
    }
    void ProgressBarChanged(standin::ProgressBarProperty changed) override {
        const standin::ProgressBarView bar = standin::ProgressBar();
        if (changed == standin::ProgressBarProperty::Visible) {
            // Catches a run that starts after the job was cancelled, when the earlier press met no
            // bar. It stands before the test of m_progress, so that cancelling works without
            // progress frames.
            if (bar.visible && g_jobCancelled.load()) {
                standin::PressCancel();
            }
        } else if (std::chrono::steady_clock::now() - m_lastSent < std::chrono::milliseconds(100)) {
            return;
        }
        // Showing and hiding the bar is sent at once; other changes wait until 100 ms after the
        // last frame, so of changes at 0, 40, 80 and 120 ms the first and last go out. A bar at 40
        // of 200 is sent as "40/200", a hidden one as an empty text.
        if (m_progress && m_send) {
            (*m_send)(kProgressFrame,
                      bar.visible ? std::to_string(bar.value) + "/" + std::to_string(bar.maximum)
                                  : "");
            m_lastSent = std::chrono::steady_clock::now();
        }
    }

private:
    const CheckSettings& m_settings;
    bool m_progress;
    std::optional<SinkObserver> m_shown;
    const std::function<void(char, std::string_view)>* m_send = nullptr;
    std::chrono::steady_clock::time_point m_lastSent{};
};

} // namespace

// The job's counterpart of RunChecks: loads the plugin once, then answers for the files that
// ServeJobs hands it. It prints no summary and forms no verdict.
int RunAsJob(const Options& options, const char* argv0) {
    std::optional<std::wstring> plugin = LoadPluginOf(options, argv0);
    if (!plugin) {
        return kFailure;
    }
    const CheckSettings settings = SettingsOf(options, DefaultThreshold(*plugin));
    JobObserver observer(settings, !options.noProgress);
    // Set only after loading, unlike in RunChecks, because the observer has no sink before the
    // first file.
    standin::SetObserver(&observer);
    int status = ServeJobs(
        [&](const std::string& file, const std::function<void(char, std::string_view)>& send) {
            FrameSink sink(send);
            observer.Serve(sink, send);
            FileOutcome outcome = CheckFile(file, settings, sink);
            // Marks the objects before the outcome is sent, so that the program's verdict counts a
            // cancelled file as failed even if some of its runs had ended normally.
            if (g_jobCancelled.load()) {
                for (ObjectOutcome& object : outcome.objects) {
                    object.cancelled = true;
                }
            }
            // Must be the file's last frame, since the program takes it as the end of the file.
            send(kOutcomeFrame, FileOutcomeJson(outcome));
        },
        [] {
            // The flag is set before the press: a bar that comes up just after the press then
            // finds the flag and is cancelled. In the other order a run could slip between the
            // two.
            g_jobCancelled.store(true);
            standin::PressCancel();
        });
    standin::SetObserver(nullptr);
    standin::UnloadPlugin(*plugin);
    return status;
}

} // namespace tessarin_host
