#include "tree_run.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "baseline.h"
#include "checked_output.h"
#include "error_lines.h"
#include "file_bytes.h"
#include "file_check.h"
#include "file_list.h"
#include "html_run_report.h"
#include "interrupt.h"
#include "job_process.h"
#include "job_runner.h"
#include "jobs_display.h"
#include "live_display.h"
#include "mesh_file.h"
#include "number_text.h"
#include "object_run.h"
#include "output_paths.h"
#include "placed_findings.h"
#include "plugin_location.h"
#include "program_arguments.h"
#include "program_observer.h"
#include "run_settings.h"
#include "run_summary.h"
#include "sarif_output.h"
#include "shards.h"
#include "standin.h"
#include "terminal.h"
#include "text_report.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

namespace fs = std::filesystem;

constexpr int kDuplicatesFound = 1;
constexpr int kFailure = 2;

// Writes the reports to their output; the first write that fails is said,
// with the file whose report it was, and fails the run.
class ReportWriter {
public:
    explicit ReportWriter(CheckedOutput& output) : m_output(output) {}
    void Write(const std::string& file, const std::string& text) {
        if (m_output.Failed() || text.empty()) {
            return;
        }
        m_output.Write(text);
        if (m_output.Failed()) {
            WriteErrorLine(stderr, "cannot write the report of " + ShownName(file) + " to " +
                                       m_output.Name() + ": " + m_output.Failure());
        }
    }
    bool Failed() const { return m_output.Failed(); }
    CheckedOutput& Output() { return m_output; }

private:
    CheckedOutput& m_output;
};

// The names in the file list that the options give; none after saying why
// it cannot be read.
std::optional<std::vector<std::string>> NamesListed(const std::string& listName) {
    const std::string shown = "the file list " + listName;
    try {
        if (listName == "-") {
            return ReadFileList([](char* into, std::size_t room) {
                const std::size_t got = std::fread(into, 1, room, stdin);
                if (got == 0 && std::ferror(stdin)) {
                    throw MeshFileError(0, std::string("cannot read the standard input: ") +
                                               std::strerror(errno));
                }
                return got;
            });
        }
        FileBytes list(ArgumentPath(listName));
        return ReadFileList([&](char* into, std::size_t room) { return list.Read(into, room); });
    } catch (const MeshFileError& error) {
        WriteErrorLine(stderr, FileProblemText(shown, error.Line(), error.what()));
    } catch (const std::bad_alloc&) {
        WriteErrorLine(stderr, FileProblemText(shown, 0, OutOfMemoryMessage()));
    }
    return std::nullopt;
}

// The files a run checks, or why it cannot start.
bool ListedFiles(const Options& options, FileList& list) {
    std::vector<std::string> names = options.files;
    if (options.filesFrom) {
        std::optional<std::vector<std::string>> listed = NamesListed(*options.filesFrom);
        if (!listed) {
            return false;
        }
        if (listed->empty()) {
            WriteWarningLine(stderr,
                             "the file list " + ShownName(*options.filesFrom) + " names no file");
        }
        names.insert(names.end(), std::make_move_iterator(listed->begin()),
                     std::make_move_iterator(listed->end()));
    }
    list = ListFiles(names);
    for (const std::string& warning : list.warnings) {
        WriteWarningLine(stderr, warning);
    }
    return true;
}

// The files of the list, one a line, for --files-from: shards of a tree
// then check what one run over it checks. On a terminal the names are
// escaped; a name that holds a line end cannot be listed.
int PrintFileList(const FileList& list, CheckedOutput& standardOutput) {
    const bool terminal = IsTerminal(stdout);
    int status = 0;
    std::string text;
    for (const ListedFile& file : list.files) {
        if (file.path.find_first_of("\r\n") != std::string::npos) {
            WriteErrorLine(stderr, ShownName(file.path) +
                                       ": a name with a line end cannot stand in a file list");
            status = kFailure;
            continue;
        }
        text += (terminal ? ShownName(file.path) : file.path) + "\n";
    }
    standardOutput.Write(text);
    if (standardOutput.Failed()) {
        WriteErrorLine(stderr, "cannot write the file list to " + standardOutput.Name() + ": " +
                                   standardOutput.Failure());
        return kFailure;
    }
    return status;
}

// Nothing the run writes goes over a file that it reads, nor over another
// of its outputs; otherwise the run does not start.
bool OutputsArePlanned(const Options& options, const FileList& list) {
    std::vector<NamedOutput> named;
    for (const auto& [option, written] :
         {std::pair{"--output", options.output}, std::pair{"--summary-json", options.summaryJson},
          std::pair{"--html", options.html}}) {
        if (written) {
            named.push_back({option, *written, ArgumentPath(*written)});
        }
    }
    if (named.empty() && !options.overlay && !options.fix) {
        return true;
    }
    std::vector<fs::path> files;
    std::vector<std::string> shown;
    for (const ListedFile& file : list.files) {
        files.push_back(ArgumentPath(file.path));
        shown.push_back(ShownName(file.path));
    }
    auto path = [](const std::optional<std::string>& option) {
        return option ? std::optional(ArgumentPath(*option)) : std::nullopt;
    };
    const std::optional<std::string> fileList =
        options.filesFrom && *options.filesFrom != "-" ? options.filesFrom : std::nullopt;
    const std::vector<std::string> problems = RunOutputProblems(
        files, shown, path(fileList), named, path(options.overlay), path(options.fix));
    for (const std::string& problem : problems) {
        WriteErrorLine(stderr, problem);
    }
    return problems.empty();
}

SarifTool ToolOf(const std::wstring& plugin) {
    for (const standin::PluginView& view : standin::Plugins()) {
        if (view.name == plugin) {
            return {"Tessarin",
                    std::to_string(view.versionMajor) + "." + std::to_string(view.versionMinor),
                    TESSARIN_DOCS_URL};
        }
    }
    return {"Tessarin", "", TESSARIN_DOCS_URL};
}

// The verdict of the files told so far.
struct Verdict {
    const Options& options;
    std::shared_ptr<const Baseline> baseline;
    RunSummary summary;
    std::vector<FileOutcome> outcomes;
    bool failed = false;
    bool foundDuplicates = false;

    // With a baseline: the objects of the files read, and those of them
    // without duplicates.
    std::set<std::pair<std::string, std::string>> seen;
    std::set<std::pair<std::string, std::string>> clean;
    std::set<std::string> checked;

    // The program's own findings fail by their own count, and against a
    // baseline only where the count grew beyond the baseline's record.
    bool FindingFails(const std::string& file, const ObjectOutcome& object) const {
        for (const PlacedFinding& finding : object.findings) {
            if (finding.count >= std::max(1LL, options.failOn) &&
                FindingFailsAgainstBaseline(baseline.get(), file, object.fullName, finding.name,
                                            finding.count)) {
                return true;
            }
        }
        return false;
    }

    void Add(FileOutcome outcome) {
        summary.Add(outcome);
        failed = failed || outcome.problem.has_value() || !outcome.unwritten.empty();
        for (const ObjectOutcome& object : outcome.objects) {
            failed = failed || object.cancelled || !object.error.empty();
            // Against a baseline, only what is new or got worse fails.
            foundDuplicates = foundDuplicates ||
                              (object.duplicateEdges > 0 &&
                               object.duplicatePairs >= std::max(1LL, options.failOn) &&
                               FailsAgainstBaseline(object.baseline)) ||
                              FindingFails(outcome.file, object);
            if (options.baseline && !outcome.problem) {
                seen.insert({outcome.file, object.fullName});
                if (object.duplicateEdges == 0 && !object.cancelled && object.error.empty()) {
                    clean.insert({outcome.file, object.fullName});
                }
            }
        }
        if (options.baseline && !outcome.problem) {
            checked.insert(outcome.file);
        }
        if (options.format == ReportFormat::Sarif || options.html) {
            outcomes.push_back(std::move(outcome));
        }
    }
};

// Shows a file's check on the program's own streams.
class StreamSink : public CheckSink {
public:
    StreamSink(ReportWriter& reports) : m_reports(reports) {}
    void SetFile(const std::string& file) { m_file = file; }
    void Output(const std::string& text) override { m_reports.Write(m_file, text); }
    void Errors(const std::string& text) override {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
    void ObjectBegins() override {
        if (!m_first) {
            m_reports.Write(m_file, "\n");
        }
        m_first = false;
    }

private:
    ReportWriter& m_reports;
    std::string m_file;
    bool m_first = true;
};

FileOutcome ProblemOutcome(const ListedFile& file) {
    WriteErrorLine(stderr, FileProblemText(file.path, 0, file.problem));
    return {file.path, file.problem, 0, {}};
}

void CheckInProgram(const FileList& list, const CheckSettings& settings, ReportWriter& reports,
                    Verdict& verdict) {
    StreamSink sink(reports);
    for (const ListedFile& file : list.files) {
        // The reports are lost: checking more files would only lose theirs.
        if (reports.Failed()) {
            break;
        }
        sink.SetFile(file.path);
        verdict.Add(file.problem.empty() ? CheckFile(file.path, settings, sink)
                                         : ProblemOutcome(file));
    }
}

// The arguments that make a job check as this run does.
std::vector<std::string> JobArguments(const Options& options, const char* argv0, bool progress) {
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
    if (options.locations) {
        arguments.push_back("--locations");
    }
    arguments.insert(arguments.end(), {"--checks", MeshChecksList(options.meshChecks)});
    for (const auto& [option, folder] :
         {std::pair{"--overlay", options.overlay}, std::pair{"--fix", options.fix}}) {
        if (folder) {
            arguments.insert(arguments.end(), {option, *folder});
        }
    }
    if (options.force) {
        arguments.push_back("--force");
    }
    if (options.quiet) {
        arguments.push_back("--quiet");
    }
    if (!progress) {
        arguments.push_back("--no-progress");
    }
    if (options.noJoin) {
        arguments.push_back("--no-join");
    }
    // The job sends what the page needs; the program writes the page.
    if (options.html) {
        arguments.insert(arguments.end(), {"--html", *options.html});
    }
    if (options.baseline) {
        arguments.insert(arguments.end(), {"--baseline", *options.baseline});
    }
    const fs::path plugin = options.plugin.empty() ? DefaultPluginPath(argv0)
                                                   : fs::absolute(ArgumentPath(options.plugin));
    arguments.insert(arguments.end(), {"--plugin", plugin.string()});
    return arguments;
}

// The files of the list that can be checked, with their sizes.
std::vector<JobFile> CheckableFiles(const FileList& list) {
    const std::vector<std::uintmax_t> sizes = FileSizes(list);
    std::vector<JobFile> files;
    for (std::size_t k = 0; k < list.files.size(); ++k) {
        if (list.files[k].problem.empty()) {
            files.push_back({list.files[k].path, sizes[k]});
        }
    }
    return files;
}

// `handed` is CheckableFiles(list).
void CheckInJobs(const FileList& list, const std::vector<JobFile>& handed, std::size_t jobs,
                 ReportWriter& reports, const Options& options, const char* argv0,
                 Verdict& verdict) {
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
    // The page views of the file being told, until its outcome comes.
    std::vector<ObjectOutcome> pageViews;
    // The file whose report could not be written: the later files' reports
    // would be lost too, so they are neither shown nor counted as checked.
    std::optional<std::size_t> lostFrom;
    JobListener listener;
    listener.frame = [&](std::size_t file, const JobFrame& frame) {
        if (lostFrom && file > *lostFrom) {
            verdict.summary.filesNotChecked += frame.kind == kOutcomeFrame ? 1 : 0;
            return;
        }
        tellProblemsBefore(listIndex[file]);
        nextListed = listIndex[file] + 1;
        switch (frame.kind) {
        case kReportTextFrame:
            display.WriteOver([&] { reports.Write(files[file], frame.bytes); });
            break;
        case kErrorTextFrame:
            display.WriteOver([&] {
                std::fputs(frame.bytes.c_str(), stderr);
                std::fflush(stderr);
            });
            break;
        case kObjectBeginsFrame:
            if (!firstObject) {
                display.WriteOver([&] { reports.Write(files[file], "\n"); });
            }
            firstObject = false;
            break;
        case kPageViewFrame:
            AddPageViewOfBytes(frame.bytes, pageViews);
            break;
        case kOutcomeFrame: {
            FileOutcome outcome = FileOutcomeOfJson(frame.bytes);
            for (std::size_t k = 0; k < std::min(pageViews.size(), outcome.objects.size()); ++k) {
                outcome.objects[k].pagePairs = std::move(pageViews[k].pagePairs);
                outcome.objects[k].pageView = std::move(pageViews[k].pageView);
            }
            pageViews.clear();
            verdict.Add(std::move(outcome));
            display.FileDone();
            break;
        }
        default:
            break;
        }
        if (reports.Failed() && !lostFrom) {
            lostFrom = file;
            verdict.failed = true;
            CancelJobs();
        }
    };
    listener.lost = [&](std::size_t file, const std::string& how) {
        if (lostFrom && file > *lostFrom) {
            ++verdict.summary.filesNotChecked;
            return;
        }
        tellProblemsBefore(listIndex[file]);
        nextListed = listIndex[file] + 1;
        pageViews.clear();
        FileOutcome lost{files[file], "the job checking it " + how, 0, {}};
        display.WriteOver(
            [&] { WriteErrorLine(stderr, FileProblemText(lost.file, 0, *lost.problem)); });
        verdict.Add(std::move(lost));
        display.FileDone();
    };
    listener.progress = [&](std::size_t slot, std::size_t file, const std::string& bytes) {
        display.Progress(slot, files[file], bytes);
    };
    listener.idle = [&] { display.Tick(); };

    JobSettings settings{RunningProgram(argv0), JobArguments(options, argv0, draw), jobs};
    SetJobsCancel(CancelJobs);
    std::size_t notStarted = RunJobs(handed, settings, listener);
    SetJobsCancel(nullptr);
    if (notStarted > 0) {
        verdict.summary.filesNotChecked += notStarted;
        verdict.failed = true;
    } else {
        tellProblemsBefore(list.files.size());
    }
    display.Erase();
}

// Keeps in `list` only the files of the options' shard, and says in the
// manifest which they are.
ShardManifest ShardOfList(const Options& options, FileList& list) {
    const std::vector<std::uintmax_t> sizes = FileSizes(list);
    ShardManifest manifest;
    manifest.index = options.shard->index;
    manifest.count = options.shard->count;
    manifest.fingerprint = FileListFingerprint(list, sizes);
    manifest.format = options.format == ReportFormat::Json    ? "json"
                      : options.format == ReportFormat::Sarif ? "sarif"
                                                              : "text";
    if (options.output) {
        manifest.output = options.summaryJson
                              ? PathFromSummary(*options.output, *options.summaryJson)
                              : *options.output;
    }
    manifest.positions = ShardFiles(list, sizes, manifest.index, manifest.count);
    std::vector<ListedFile> mine;
    for (std::size_t position : manifest.positions) {
        manifest.files.push_back(list.files[position].path);
        mine.push_back(std::move(list.files[position]));
    }
    list.files = std::move(mine);
    return manifest;
}

// Writes the HTML report of the run's files; false when it cannot.
bool WriteHtml(const Options& options, std::vector<FileOutcome>& outcomes,
               std::size_t filesNotChecked, double defaultThreshold) {
    const std::string threshold = options.threshold ? *options.threshold
                                  : options.thresholdRel
                                      ? ShortestText(*options.thresholdRel) +
                                            " times the diagonal of each object's bounding box"
                                      : ShortestText(defaultThreshold);
    std::ostringstream page;
    try {
        WriteHtmlReport(HtmlReportOfRun(outcomes, threshold, filesNotChecked), page);
    } catch (const std::exception& error) {
        WriteErrorLine(stderr, std::string("cannot make the HTML report: ") + error.what());
        return false;
    }
    CheckedOutput html(ArgumentPath(*options.html), CheckedOutput::Writing::Whole);
    html.Write(page.str());
    html.Close();
    if (html.Failed()) {
        WriteErrorLine(stderr,
                       "cannot write the HTML report to " + html.Name() + ": " + html.Failure());
        return false;
    }
    return true;
}

} // namespace

int RunChecks(const Options& options, const char* argv0, CheckedOutput& standardOutput) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    FileList list;
    if (!ListedFiles(options, list)) {
        return kFailure;
    }
    if (options.listFiles) {
        return PrintFileList(list, standardOutput);
    }
    std::shared_ptr<const Baseline> baseline;
    if (options.baseline) {
        try {
            baseline = std::make_shared<Baseline>(ReadBaseline(*options.baseline));
        } catch (const std::exception& error) {
            WriteErrorLine(stderr, error.what());
            return kFailure;
        }
    }
    // Every file of the whole list, for a baseline's objects that are gone.
    std::set<std::string> listed;
    for (const ListedFile& file : list.files) {
        listed.insert(file.path);
    }
    std::optional<ShardManifest> manifest;
    if (options.shard) {
        manifest = ShardOfList(options, list);
    }
    if (!OutputsArePlanned(options, list)) {
        return kFailure;
    }
    std::optional<CheckedOutput> outputFile;
    if (options.output) {
        // The SARIF log is written at the end, whole; the reports as the
        // files are checked.
        outputFile.emplace(ArgumentPath(*options.output), options.format == ReportFormat::Sarif
                                                              ? CheckedOutput::Writing::Whole
                                                              : CheckedOutput::Writing::AsItGoes);
        if (outputFile->Failed()) {
            WriteErrorLine(stderr,
                           "cannot create " + outputFile->Name() + ": " + outputFile->Failure());
            return kFailure;
        }
    }
    ReportWriter reports(outputFile ? *outputFile : standardOutput);
    InstallInterruptHandler();
    // What this program's own host shows; in jobs, the jobs' hosts show the
    // runs.
    DisplayChoices choices;
    choices.logLines = options.format == ReportFormat::Text && !options.quiet;
    choices.progressBar = !options.noProgress && IsTerminal(stderr);
    LiveDisplay display(choices, stderr);
    ProgramObserver observer(display);
    standin::SetObserver(&observer);
    std::optional<std::wstring> plugin = LoadPluginOf(options, argv0);
    if (!plugin) {
        standin::SetObserver(nullptr);
        return kFailure;
    }
    CheckSettings settings = SettingsOf(options, DefaultThreshold(*plugin));
    settings.baseline = baseline;
    Verdict verdict{options, baseline, {}, {}, false, false, {}, {}, {}};
    // The files skipped in the folders are the whole list's: the first
    // shard counts them.
    verdict.summary.filesSkipped = !options.shard || options.shard->index == 1 ? list.skipped : 0;
    verdict.summary.withBaseline = baseline != nullptr;
    verdict.summary.meshChecks = options.meshChecks;

    std::size_t jobs = options.jobs ? options.jobs : std::thread::hardware_concurrency();
    std::vector<JobFile> checkable;
    if (jobs > 1) {
        checkable = CheckableFiles(list);
        // The tests check small files in jobs, as larger ones are.
        jobs = std::getenv("TESSARIN_JOBS_FOR_ANY_WORK")
                   ? std::min(jobs, checkable.size())
                   : JobsThatPay(checkable, std::min(jobs, checkable.size()));
    }
    if (jobs <= 1) {
        CheckInProgram(list, settings, reports, verdict);
    } else {
        try {
            CheckInJobs(list, checkable, jobs, reports, options, argv0, verdict);
        } catch (const std::exception& error) {
            WriteErrorLine(stderr, error.what());
            verdict.failed = true;
        }
    }
    const SarifTool tool = ToolOf(*plugin);
    standin::UnloadPlugin(*plugin);
    standin::SetObserver(nullptr);

    std::vector<AbsentObject> absent;
    if (baseline) {
        absent = AbsentObjects(*baseline, verdict.seen, verdict.clean, verdict.checked, listed,
                               !options.shard || options.shard->index == 1);
        verdict.summary.baselineAbsent = absent.size();
    }
    if (options.format == ReportFormat::Sarif && !reports.Failed()) {
        std::error_code error;
        SarifLogText log = SarifLog(verdict.outcomes, tool, fs::current_path(error), absent);
        verdict.summary.sarifResultsOmitted = log.resultsOmitted;
        reports.Output().Write(log.text);
    }
    reports.Output().Close();
    // Only the log is written in SARIF mode, at the end.
    if (reports.Failed() && options.format == ReportFormat::Sarif) {
        WriteErrorLine(stderr, "cannot write the SARIF log to " + reports.Output().Name() + ": " +
                                   reports.Output().Failure());
    }
    bool written = !reports.Failed();
    verdict.summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (options.format != ReportFormat::Json) {
        std::fprintf(stderr, "%s\n", SummaryLine(verdict.summary).c_str());
    }
    if (options.html && !WriteHtml(options, verdict.outcomes, verdict.summary.filesNotChecked,
                                   settings.defaultThreshold)) {
        written = false;
    }
    const int status = verdict.failed || !written                 ? kFailure
                       : options.check && verdict.foundDuplicates ? kDuplicatesFound
                                                                  : 0;
    if (options.summaryJson) {
        CheckedOutput summary(ArgumentPath(*options.summaryJson), CheckedOutput::Writing::Whole);
        if (manifest) {
            manifest->exitStatus = status;
            summary.Write(ManifestJson(verdict.summary, *manifest) + "\n");
        } else {
            summary.Write(SummaryJson(verdict.summary) + "\n");
        }
        summary.Close();
        if (summary.Failed()) {
            WriteErrorLine(stderr, "cannot write the summary to " + summary.Name() + ": " +
                                       summary.Failure());
            written = false;
        }
    }
    return written ? status : kFailure;
}

} // namespace tessarin_host
