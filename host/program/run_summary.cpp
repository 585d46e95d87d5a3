/*
 * Turns the outcomes of checked files into the totals of a run and puts those into words or JSON.
 * Add folds in one outcome at a time, and the two writers read the finished sums. The skipped and
 * unchecked files and the seconds are not touched by Add, so they must be set on the summary
 * separately. ReportedDuplicatePairs stands apart: it reads a pair count back out of a message
 * text.
 */
#include "run_summary.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace tessarin_host {

namespace {

std::string Count(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

} // namespace

// A file with a problem counts as failed, yet objects it still holds enter the totals. An object
// both cancelled and with an error adds to both run counts.
void RunSummary::Add(const FileOutcome& outcome) {
    if (outcome.problem) {
        ++filesFailed;
    } else {
        ++filesChecked;
    }
    for (const ObjectOutcome& object : outcome.objects) {
        ++objects;
        objectsWithDuplicates += object.duplicateEdges > 0 ? 1 : 0;
        duplicatePairs += object.duplicatePairs;
        runsCancelled += object.cancelled ? 1 : 0;
        runsStopped += object.error.empty() ? 0 : 1;
    }
}

std::string SummaryLine(const RunSummary& summary) {
    std::string line = Count(summary.filesChecked, "file checked", "files checked") + ", " +
                       Count(summary.objects, "object", "objects") + ", " +
                       std::to_string(summary.objectsWithDuplicates) + " with duplicate edges, " +
                       Count(static_cast<std::size_t>(summary.duplicatePairs), "duplicate pair",
                             "duplicate pairs") +
                       ", " + Count(summary.filesFailed, "file failed", "files failed") + ", " +
                       Count(summary.filesSkipped, "file skipped", "files skipped");
    if (summary.runsCancelled) {
        line += ", " + Count(summary.runsCancelled, "run cancelled", "runs cancelled");
    }
    if (summary.runsStopped) {
        line += ", " + Count(summary.runsStopped, "run stopped", "runs stopped");
    }
    if (summary.filesNotChecked) {
        line += ", " + Count(summary.filesNotChecked, "file not checked", "files not checked");
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", summary.seconds);
    return line + ", " + seconds + " seconds";
}

std::string SummaryJson(const RunSummary& summary) {
    nlohmann::ordered_json json = {
        {"filesChecked", summary.filesChecked},
        {"objects", summary.objects},
        {"objectsWithDuplicates", summary.objectsWithDuplicates},
        {"duplicatePairs", summary.duplicatePairs},
        {"filesFailed", summary.filesFailed},
        {"filesSkipped", summary.filesSkipped},
        {"runsCancelled", summary.runsCancelled},
        {"runsStopped", summary.runsStopped},
        {"filesNotChecked", summary.filesNotChecked},
        {"seconds", summary.seconds},
    };
    // Without an indent argument the object stays on one line, its keys in the order above; the
    // seconds are not rounded here.
    return json.dump();
}

std::optional<long long> ReportedDuplicatePairs(std::wstring_view text) {
    if (text.find(L"No duplicate edges found.") != std::wstring_view::npos) {
        return 0;
    }
    constexpr std::wstring_view kFound = L"Found : ";
    std::size_t at = text.find(kFound);
    if (at == std::wstring_view::npos) {
        return std::nullopt;
    }
    long long count = 0;
    std::size_t k = at + kFound.size();
    std::size_t digits = 0;
    // Eighteen digits at most, so the sum stays below 10^18 and fits a long long. A nineteenth
    // digit is left at `k`, where the comparison with kRest fails, and the result is none, not a
    // wrong number.
    for (; k < text.size() && text[k] >= L'0' && text[k] <= L'9' && digits < 18; ++k, ++digits) {
        count = count * 10 + (text[k] - L'0');
    }
    constexpr std::wstring_view kRest = L" duplicate edge[s].";
    if (digits == 0 || text.substr(k, kRest.size()) != kRest) {
        return std::nullopt;
    }
    return count;
}

} // namespace tessarin_host
