/*
 * Builds the texts of the report for a person and returns them as strings, without printing
 * anything or keeping state. Wide text is converted to UTF-8 on the way. Log lines and message
 * boxes go through Indented, which splits them into lines, and RunResultText joins the message box
 * and the selection of one run.
 */
#include "text_report.h"

#include <algorithm>

#include "text_encoding.h"
#include "text_scan.h"
#include "xsi_decl.h"

namespace tessarin_host {

namespace {

// Each line of `text` after `indent`; an empty line stays empty.
std::string Indented(const std::wstring& text, const std::string& firstIndent,
                     const std::string& indent) {
    std::string lines;
    std::size_t start = 0;
    // Runs once more than there are newlines, so a text that ends in one gets an empty last line:
    // "a\n" becomes "a" and then a blank line. An empty text gives a single newline.
    for (bool first = true;; first = false) {
        std::size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? end : end - start);
        if (!line.empty()) {
            lines += first ? firstIndent : indent;
            lines += WideToUtf8(line);
        }
        lines += '\n';
        if (end == std::wstring::npos) {
            return lines;
        }
        start = end + 1;
    }
}

} // namespace

std::string SeverityName(int severity) {
    switch (severity) {
    case XSI::siErrorMsg:
        return "error";
    case XSI::siWarningMsg:
        return "warning";
    case XSI::siInfoMsg:
        return "info";
    case XSI::siVerboseMsg:
        return "verbose";
    default:
        return "severity " + std::to_string(severity);
    }
}

// A warning with the text "a\nb" gives "warning: a" and then "b" indented by four blanks.
std::string LogLineText(const standin::LogLine& line) {
    return Indented(line.text, SeverityName(line.severity) + ": ", "    ");
}

std::string ObjectHeading(const std::string& file, const std::wstring& fullName, int edges,
                          std::optional<std::size_t> joinedVertices) {
    std::string joined;
    // Tests whether there is a count, not its value: 0 still gives ", 0 vertices joined".
    if (joinedVertices) {
        joined = ", " + std::to_string(*joinedVertices) +
                 (*joinedVertices == 1 ? " vertex joined" : " vertices joined");
    }
    return ShownName(file) + ": " + WideToUtf8(fullName) + " (" + std::to_string(edges) +
           (edges == 1 ? " edge" : " edges") + joined + ")\n";
}

std::string MessageBoxText(const standin::MessageBoxRecord& box) {
    return "Message box \"" + WideToUtf8(box.caption) + "\":\n" +
           Indented(box.text, "    ", "    ");
}

// Adds no newline, so that callers can go on with the line. With 23 edges it shows 20 and then "
// ... and 3 more"; with exactly 20 it shows them all and no remainder.
std::string EdgeNumbersText(const std::vector<int>& edges) {
    std::string text;
    const std::size_t shown = std::min(edges.size(), kEdgesShown);
    for (std::size_t k = 0; k < shown; ++k) {
        text += ' ';
        text += std::to_string(edges[k]);
    }
    if (shown < edges.size()) {
        text += " ... and " + std::to_string(edges.size() - shown) + " more";
    }
    return text;
}

std::string SelectionText(const std::vector<int>& edges) {
    return "Selected edges:" + (edges.empty() ? std::string(" none") : EdgeNumbersText(edges)) +
           '\n';
}

// A run without a message box still gets its line of selected edges.
std::string RunResultText(const RunRecord& run) {
    std::string text = run.messageBox ? MessageBoxText(*run.messageBox) : std::string();
    text += SelectionText(run.selectedEdges);
    if (run.cancelled) {
        text += "Cancelled: the scan was stopped before its end, so this report is partial.\n";
    }
    return text;
}

std::string FileProblemText(const std::string& file, std::size_t line, const std::string& what) {
    return ShownName(file) + ": " + (line ? "line " + std::to_string(line) + ": " : std::string()) +
           what;
}

} // namespace tessarin_host
