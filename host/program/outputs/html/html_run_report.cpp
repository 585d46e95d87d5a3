/*
 * Turns the outcomes of a run into the model that WriteHtmlReport takes, keeping the order of
 * files and objects, and empties them of their page data on the way.
 */
#include "html_run_report.h"

#include <utility>

namespace tessarin_host {

HtmlReport HtmlReportOfRun(std::vector<FileOutcome>& outcomes, const std::string& threshold,
                           std::size_t filesNotChecked) {
    HtmlReport report;
    report.threshold = threshold;
    report.filesNotChecked = filesNotChecked;
    for (FileOutcome& outcome : outcomes) {
        HtmlReportFile file;
        file.path = outcome.file;
        if (outcome.problem) {
            file.error = (outcome.problemLine ? "line " + std::to_string(outcome.problemLine) + ": "
                                              : std::string()) +
                         *outcome.problem;
        }
        for (ObjectOutcome& object : outcome.objects) {
            HtmlReportObject shown;
            shown.fullName = object.fullName;
            // Without a dot, rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept;
            // "scene.Cube" gives "Cube".
            shown.name = object.fullName.substr(object.fullName.rfind('.') + 1);
            shown.edgeCount = object.edges;
            shown.pairCount = object.duplicatePairs;
            // A cancelled run is shown as such even when it also logged an error.
            if (object.cancelled) {
                shown.incomplete = "cancelled";
            } else if (!object.error.empty()) {
                shown.incomplete = "stopped: " + object.error;
            }
            for (const PlacedFinding& finding : object.findings) {
                shown.findings.push_back({finding.name, finding.count});
            }
            // Moved and not copied, as views can be large; the outcomes' page pairs and views must
            // not be relied on afterwards.
            shown.pairs = std::move(object.pagePairs);
            shown.view = std::move(object.pageView);
            file.objects.push_back(std::move(shown));
        }
        report.files.push_back(std::move(file));
    }
    return report;
}

} // namespace tessarin_host
