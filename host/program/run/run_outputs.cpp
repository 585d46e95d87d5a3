#include "run_outputs.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "html_report.h"
#include "html_run_report.h"
#include "program_arguments.h"
#include "relative_threshold.h"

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
        std::fprintf(stderr, "error: cannot write the SARIF log to %s: %s\n",
                     reports.Output().Name().c_str(), reports.Output().Failure().c_str());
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
        std::fprintf(stderr, "error: cannot make the HTML report: %s\n", error.what());
        return false;
    }
    CheckedOutput html(ArgumentPath(*options.html), CheckedOutput::Writing::Whole);
    html.Write(page.str());
    html.Close();
    if (html.Failed()) {
        std::fprintf(stderr, "error: cannot write the HTML report to %s: %s\n", html.Name().c_str(),
                     html.Failure().c_str());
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
        std::fprintf(stderr, "error: cannot write the summary to %s: %s\n", written.Name().c_str(),
                     written.Failure().c_str());
        return false;
    }
    return true;
}

} // namespace tessarin_host
