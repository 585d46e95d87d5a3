#include "run_outputs.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "error_lines.h"
#include "html_report.h"
#include "html_run_report.h"
#include "number_text.h"
#include "program_arguments.h"

namespace tessarin_host {

bool EndReports(const Options& options, const SarifTool& tool,
                const std::vector<AbsentObject>& absent, ReportWriter& reports, Verdict& verdict) {
    if (options.format == ReportFormat::Sarif && !reports.Failed()) {
        std::error_code error;
        SarifLogText log =
            SarifLog(verdict.outcomes, tool, std::filesystem::current_path(error), absent);
        verdict.summary.sarifResultsOmitted = log.resultsOmitted;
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

bool WriteSummaryJson(const Options& options, const RunSummary& summary,
                      std::optional<ShardManifest>& manifest, int status) {
    CheckedOutput written(ArgumentPath(*options.summaryJson), CheckedOutput::Writing::Whole);
    if (manifest) {
        manifest->exitStatus = status;
        written.Write(ManifestJson(summary, *manifest) + "\n");
    } else {
        written.Write(SummaryJson(summary) + "\n");
    }
    written.Close();
    if (written.Failed()) {
        WriteErrorLine(stderr,
                       "cannot write the summary to " + written.Name() + ": " + written.Failure());
        return false;
    }
    return true;
}

} // namespace tessarin_host
