#include "tree_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "baseline.h"
#include "check_in_jobs.h"
#include "check_in_program.h"
#include "error_lines.h"
#include "interrupt.h"
#include "listed_files.h"
#include "live_display.h"
#include "planned_outputs.h"
#include "program_arguments.h"
#include "program_observer.h"
#include "report_writer.h"
#include "run_outputs.h"
#include "run_settings.h"
#include "run_verdict.h"
#include "sarif_output.h"
#include "shards.h"
#include "standin.h"
#include "terminal.h"

namespace tessarin_host {

namespace {

// Reads the baseline that the options name into `baseline`; false after
// saying why it cannot be read.
bool ReadBaselineOf(const Options& options, std::shared_ptr<const Baseline>& baseline) {
    return !options.baseline || (baseline = ReadBaselineOrSay(*options.baseline));
}

// Creates the file that the options send the reports to, if they name one;
// false after saying why it cannot be created.
bool OpenOutput(const Options& options, std::optional<CheckedOutput>& outputFile) {
    if (!options.output) {
        return true;
    }
    // The SARIF log is written at the end, whole; the reports as the files
    // are checked.
    outputFile.emplace(ArgumentPath(*options.output), options.format == ReportFormat::Sarif
                                                          ? CheckedOutput::Writing::Whole
                                                          : CheckedOutput::Writing::AsItGoes);
    if (outputFile->Failed()) {
        WriteErrorLine(stderr,
                       "cannot create " + outputFile->Name() + ": " + outputFile->Failure());
        return false;
    }
    return true;
}

// Looks the version up among the plugins that the host holds, so RunChecks calls it before
// unloading. Major 2 and minor 5 give "2.5"; a name that is not found gives an empty version.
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

// Checks the files of `list` in the program itself, or in jobs when more
// than one is to be checked at once and they pay for themselves.
void CheckFiles(const FileList& list, const CheckSettings& settings, ReportWriter& reports,
                const Options& options, const char* argv0, Verdict& verdict) {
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
        return;
    }
    try {
        CheckInJobs(list, checkable, jobs, reports, options, settings, argv0, verdict);
    } catch (const std::exception& error) {
        WriteErrorLine(stderr, error.what());
        verdict.failed = true;
    }
}

// The part of the run in the host: loads the plug-in, checks the files of
// `list` with it and unloads it. Returns the plug-in's tool for the SARIF
// log, with the command's own default threshold in `defaultThreshold`, or
// none after saying that the plug-in cannot be loaded.
std::optional<SarifTool> CheckInHost(const Options& options, const char* argv0,
                                     const FileList& list, ReportWriter& reports, Verdict& verdict,
                                     double& defaultThreshold) {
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
        return std::nullopt;
    }
    CheckSettings settings = SettingsOf(options, DefaultThreshold(*plugin));
    settings.baseline = verdict.baseline;
    defaultThreshold = settings.defaultThreshold;
    CheckFiles(list, settings, reports, options, argv0, verdict);
    const SarifTool tool = ToolOf(*plugin);
    standin::UnloadPlugin(*plugin);
    standin::SetObserver(nullptr);
    return tool;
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
    if (!ReadBaselineOf(options, baseline)) {
        return kFailure;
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
    std::optional<CheckedOutput> outputFile;
    if (!OutputsArePlanned(options, list) || !OpenOutput(options, outputFile)) {
        return kFailure;
    }
    ReportWriter reports(outputFile ? *outputFile : standardOutput);
    InstallInterruptHandler();
    Verdict verdict{options, baseline, {}, {}, false, false, {}, {}, {}};
    // The files skipped in the folders are the whole list's: the first
    // shard counts them.
    const bool firstShard = !options.shard || options.shard->index == 1;
    verdict.summary.filesSkipped = firstShard ? list.skipped : 0;
    verdict.summary.withBaseline = baseline != nullptr;
    verdict.summary.meshChecks = options.meshChecks;
    double defaultThreshold = 0;
    const std::optional<SarifTool> tool =
        CheckInHost(options, argv0, list, reports, verdict, defaultThreshold);
    if (!tool) {
        return kFailure;
    }

    std::vector<AbsentObject> absent;
    if (baseline) {
        absent = AbsentObjects(*baseline, verdict.seen, verdict.clean, verdict.checked, listed,
                               firstShard);
        verdict.summary.baselineAbsent = absent.size();
    }
    bool written = EndReports(options, *tool, absent, reports, verdict);
    verdict.summary.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (options.format != ReportFormat::Json) {
        std::fprintf(stderr, "%s\n", SummaryLine(verdict.summary).c_str());
    }
    if (options.html &&
        !WriteHtml(options, verdict.outcomes, verdict.summary.filesNotChecked, defaultThreshold)) {
        written = false;
    }
    const int status = verdict.failed || !written                 ? kFailure
                       : options.check && verdict.foundDuplicates ? kDuplicatesFound
                                                                  : 0;
    if (options.summaryJson && !WriteSummaryJson(options, verdict.summary, manifest, status)) {
        written = false;
    }
    return written ? status : kFailure;
}

} // namespace tessarin_host
