/*
 * Writes what a run leaves behind after its files are checked. Each function writes through a
 * CheckedOutput, closes it and only then asks whether it failed, so that a failure met while
 * closing counts too. EndReports also puts the number of omitted SARIF results into the verdict's
 * summary, so a summary made from it has to be written afterwards.
 */
#include "run_outputs.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "error_lines.h"
#include "html_report.h"
#include "html_run_report.h"
#include "number_text.h"
#include "program_arguments.h"

namespace tessarin_host {

namespace {

// Writes `text` as the whole of the file named `name`, for `what` in the
// error line when it cannot.
bool WriteWhole(const std::string& name, std::string_view text, const std::string& what) {
    CheckedOutput output(ArgumentPath(name), CheckedOutput::Writing::Whole);
    output.Write(text);
    output.Close();
    if (output.Failed()) {
        WriteErrorLine(stderr,
                       "cannot write " + what + " to " + output.Name() + ": " + output.Failure());
        return false;
    }
    return true;
}

} // namespace

bool EndReports(const Options& options, const SarifTool& tool,
                const std::vector<AbsentObject>& absent, ReportWriter& reports, Verdict& verdict) {
    if (options.format == ReportFormat::Sarif && !reports.Failed()) {
        // With an error code, current_path does not throw; when the folder cannot be found it
        // gives an empty path, and the log is still made.
        std::error_code error;
        SarifLogText log =
            SarifLog(verdict.outcomes, tool, std::filesystem::current_path(error), absent);
        verdict.summary.sarifResultsOmitted = log.resultsOmitted;
        // Goes to the output directly, not through ReportWriter::Write, whose message would name
        // one checked file while the log covers the whole run.
        reports.Output().Write(log.text);
    }
    reports.Output().Close();
    // Only the log is written in SARIF mode, at the end.
    if (reports.Failed() && options.format == ReportFormat::Sarif) {
        WriteErrorLine(stderr, "cannot write the SARIF log to " + reports.Output().Name() + ": " +
                                   reports.Output().Failure());
    }
    return !reports.Failed();
}

// `options.html` must be set, since it is read without a test. The page is built in memory first,
// so an exception while making it leaves the named file unopened.
bool WriteHtml(const Options& options, std::vector<FileOutcome>& outcomes,
               std::size_t filesNotChecked, double defaultThreshold) {
    // An absolute threshold goes before a relative one, and the command's default comes last; a
    // fraction is given in words because its threshold differs from object to object.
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
    // Written from where it was made: a copy took 12 MB for a 1M-edge view.
    return WriteWhole(*options.html, page.view(), "the HTML report");
}

bool WriteSummaryJson(const Options& options, const RunSummary& summary,
                      std::optional<ShardManifest>& manifest, int status) {
    // The status has to be in the manifest before ManifestJson turns it into text, so `status`
    // must be the run's final one.
    if (manifest) {
        manifest->exitStatus = status;
    }
    return WriteWhole(*options.summaryJson,
                      (manifest ? ManifestJson(summary, *manifest) : SummaryJson(summary)) + "\n",
                      "the summary");
}

} // namespace tessarin_host
