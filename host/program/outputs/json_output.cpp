/*
 * Makes one JSON record from an object's report. Wide strings are turned into UTF-8, and the
 * ordered JSON type keeps the fields in the order they are added. The fields that each record has
 * are set first; those that depend on the run's options follow only when there is something to put
 * in them.
 */
#include "json_output.h"

#include <nlohmann/json.hpp>

#include "text_encoding.h"
#include "xsi_string.h"

namespace tessarin_host {

namespace {

using Json = nlohmann::ordered_json;

// Numbers and booleans are read through CValue's conversion to double, then given the JSON type
// that fits. A value of a type not listed, an empty one included, becomes null.
Json ValueJson(const XSI::CValue& value) {
    switch (value.GetType()) {
    case XSI::CValue::siBool:
        return static_cast<double>(value) != 0;
    case XSI::CValue::siInt4:
    case XSI::CValue::siInt8:
        return static_cast<long long>(static_cast<double>(value));
    case XSI::CValue::siDouble:
        return static_cast<double>(value);
    case XSI::CValue::siString:
        return WideToUtf8(XSI::CString(value).GetWideString());
    default:
        return nullptr;
    }
}

} // namespace

std::string JsonLine(const ObjectReport& report) {
    const RunRecord& run = report.run;
    Json log = Json::array();
    for (const standin::LogLine& line : run.log) {
        log.push_back({{"severity", line.severity}, {"text", WideToUtf8(line.text)}});
    }
    // Stays null when the command showed no message box, so the key is there either way.
    Json messageBox = nullptr;
    if (run.messageBox) {
        messageBox = {{"caption", WideToUtf8(run.messageBox->caption)},
                      {"text", WideToUtf8(run.messageBox->text)}};
    }
    Json scripts = Json::array();
    for (const std::wstring& script : run.scripts) {
        scripts.push_back(WideToUtf8(script));
    }
    Json line = {
        {"file", report.file},
        {"object", WideToUtf8(report.object)},
        {"fullName", WideToUtf8(report.fullName)},
        {"edges", report.edges},
        {"threshold", report.threshold},
        {"joinedVertices", report.joinedVertices.value_or(0)},
        {"log", log},
        {"messageBox", messageBox},
        {"scripts", scripts},
        {"selectedEdges", run.selectedEdges},
        {"activeTool", WideToUtf8(run.activeTool)},
        {"returnValue", ValueJson(run.returnValue)},
        {"cancelled", run.cancelled},
    };
    // JSON holds only Unicode: "file" has U+FFFD for each byte that is not
    // UTF-8, and these the bytes themselves.
    if (FindTextFault(report.file)) {
        line["fileBytes"] = PercentEncoded(report.file);
    }
    if (report.duplicates) {
        // Merges the fields into the record itself, not under a key of their own; a key already
        // present would be overwritten.
        line.update(DuplicateReportJson(*report.duplicates));
    }
    if (report.findings) {
        line["findings"] = FindingsJson(*report.findings, report.findingItems);
    }
    if (!report.baseline.empty()) {
        line["baseline"] = report.baseline;
    }
    line["seconds"] = {{"read", report.readSeconds}, {"command", run.seconds}};
    // Line breaks within texts are escaped as \n, so the record stays on one line.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace tessarin_host
