/*
 * Tallies what a run did and moves the totals between counters, a line of text and a JSON record.
 * Add takes in one file's outcome at a time; SummaryLine and SummaryJson put the totals out, and
 * SummaryOfJson reads the JSON back, so that AddSummary can join the totals of several shards.
 * Totals of findings are held by their place in kMeshFindingNames, and meshChecks tells which
 * places are in use. Apart from these, ReportedDuplicatePairs recovers a number of pairs from the
 * text of a report.
 */
#include "run_summary.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "placed_findings.h"
#include "result_report_texts.h"

namespace tessarin_host {

namespace {

// Only exactly 1 takes the singular, so zero reads "0 files checked".
std::string Count(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// A piece of the command's report without the blank line before it: a
// record written by hand may leave the blank line out.
constexpr std::wstring_view AfterBlankLine(std::wstring_view piece) {
    // The piece must hold something other than newlines: otherwise the search gives npos, and
    // substr throws.
    return piece.substr(piece.find_first_not_of(L'\n'));
}

} // namespace

// Adds one file's outcome to the totals. The objects of a file with a problem are counted too, as
// far as the outcome lists them. Skipped and unchecked files, the seconds, the absent baseline
// entries and the SARIF results left out are not touched here.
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
        for (const PlacedFinding& finding : object.findings) {
            // The place is an index into both findings and kMeshFindingNames; a name without a
            // place there is passed over.
            const std::size_t place = MeshFindingPlace(finding.name);
            if (place < findings.size()) {
                // Set even when the count is 0, so that a check that ran and found nothing still
                // shows in the JSON, with zeros.
                meshChecks |= kMeshFindingNames[place].bit;
                findings[place].objects += finding.count > 0 ? 1 : 0;
                findings[place].count += finding.count;
            }
        }
        runsCancelled += object.cancelled ? 1 : 0;
        runsStopped += object.error.empty() ? 0 : 1;
        // An object whose baseline is none of these four words adds to none of the counters.
        baselineNew += object.baseline == "new" ? 1 : 0;
        baselineWorse += object.baseline == "worse" ? 1 : 0;
        baselineUnchanged += object.baseline == "unchanged" ? 1 : 0;
        baselineBetter += object.baseline == "better" ? 1 : 0;
    }
}

std::string SummaryLine(const RunSummary& summary) {
    std::string line = Count(summary.filesChecked, "file checked", "files checked") + ", " +
                       Count(summary.objects, "object", "objects") + ", " +
                       std::to_string(summary.objectsWithDuplicates) + " with duplicate edges, " +
                       Count(static_cast<std::size_t>(summary.duplicatePairs), "duplicate pair",
                             "duplicate pairs");
    for (std::size_t k = 0; k < summary.findings.size(); ++k) {
        const RunSummary::FindingTotal& total = summary.findings[k];
        // A check that found nothing is left out of the line, though SummaryJson lists it.
        if ((summary.meshChecks & kMeshFindingNames[k].bit) && total.objects > 0) {
            line += FindingSummaryText(kMeshFindingNames[k].name, total.objects, total.count);
        }
    }
    line += ", " + Count(summary.filesFailed, "file failed", "files failed") + ", " +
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
    if (summary.sarifResultsOmitted) {
        line += ", " + Count(summary.sarifResultsOmitted, "SARIF result left out",
                             "SARIF results left out");
    }
    if (summary.withBaseline) {
        line += ", against the baseline " + std::to_string(summary.baselineNew) + " new, " +
                std::to_string(summary.baselineWorse) + " worse, " +
                std::to_string(summary.baselineUnchanged) + " unchanged, " +
                std::to_string(summary.baselineBetter) + " better, " +
                std::to_string(summary.baselineAbsent) + " absent";
    }
    char seconds[32];
    // Two decimals, so 3.14159 reads "3.14"; snprintf cuts a longer text to the buffer instead of
    // running past it.
    std::snprintf(seconds, sizeof seconds, "%.2f", summary.seconds);
    return line + ", " + seconds + " seconds";
}

std::string SummaryJson(const RunSummary& summary) {
    // An ordered_json keeps its keys in the order they are given here. SummaryOfJson asks for each
    // of these keys, so a key renamed here must be renamed there too.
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
        {"sarifResultsOmitted", summary.sarifResultsOmitted},
        {"seconds", summary.seconds},
    };
    // Left out when no check ran; SummaryOfJson then leaves meshChecks at its initial value.
    if (summary.meshChecks) {
        nlohmann::ordered_json findings = nlohmann::ordered_json::object();
        for (std::size_t k = 0; k < summary.findings.size(); ++k) {
            if (summary.meshChecks & kMeshFindingNames[k].bit) {
                findings[std::string(kMeshFindingNames[k].name)] = {
                    {"objects", summary.findings[k].objects}, {"count", summary.findings[k].count}};
            }
        }
        json["findings"] = std::move(findings);
    }
    if (summary.withBaseline) {
        json["baseline"] = {{"new", summary.baselineNew},
                            {"worse", summary.baselineWorse},
                            {"unchanged", summary.baselineUnchanged},
                            {"better", summary.baselineBetter},
                            {"absent", summary.baselineAbsent}};
    }
    return json.dump();
}

// Reads back what SummaryJson wrote. The counters and the seconds must be there, while "findings"
// and "baseline" may be missing. Text that is no JSON, a missing key or a value of the wrong type
// ends in std::invalid_argument, as does a finding with an unknown name.
RunSummary SummaryOfJson(const std::string& text) {
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        RunSummary summary;
        summary.filesChecked = json.at("filesChecked").get<std::size_t>();
        summary.objects = json.at("objects").get<std::size_t>();
        summary.objectsWithDuplicates = json.at("objectsWithDuplicates").get<std::size_t>();
        summary.duplicatePairs = json.at("duplicatePairs").get<long long>();
        summary.filesFailed = json.at("filesFailed").get<std::size_t>();
        summary.filesSkipped = json.at("filesSkipped").get<std::size_t>();
        summary.runsCancelled = json.at("runsCancelled").get<std::size_t>();
        summary.runsStopped = json.at("runsStopped").get<std::size_t>();
        summary.filesNotChecked = json.at("filesNotChecked").get<std::size_t>();
        summary.sarifResultsOmitted = json.at("sarifResultsOmitted").get<std::size_t>();
        summary.seconds = json.at("seconds").get<double>();
        if (json.contains("findings")) {
            for (const auto& [name, total] : json.at("findings").items()) {
                const std::size_t place = MeshFindingPlace(name);
                // The size of findings stands for "no such name". Add passes over such a finding,
                // but here it is refused, since its totals would be lost from the joined summary.
                // The exception is not one of the JSON library's, so the handler below does not
                // catch it and its message stays as it is.
                if (place == summary.findings.size()) {
                    throw std::invalid_argument("not a run's summary: \"" + name +
                                                "\" is no finding");
                }
                summary.meshChecks |= kMeshFindingNames[place].bit;
                summary.findings[place] = {total.at("objects").get<std::size_t>(),
                                           total.at("count").get<long long>()};
            }
        }
        if (json.contains("baseline")) {
            const nlohmann::json& baseline = json.at("baseline");
            // The presence of the key is what tells that there was a baseline; SummaryJson writes
            // it only then, even if all its counts are 0.
            summary.withBaseline = true;
            summary.baselineNew = baseline.at("new").get<std::size_t>();
            summary.baselineWorse = baseline.at("worse").get<std::size_t>();
            summary.baselineUnchanged = baseline.at("unchanged").get<std::size_t>();
            summary.baselineBetter = baseline.at("better").get<std::size_t>();
            summary.baselineAbsent = baseline.at("absent").get<std::size_t>();
        }
        // Reached only when every value was read, so a caller never gets a summary filled halfway.
        return summary;
    } catch (const nlohmann::json::exception& error) {
        throw std::invalid_argument(std::string("not a run's summary: ") + error.what());
    }
}

// Joins the totals of one shard into `summary`. Counts are added up, so a shard must be added only
// once.
void AddSummary(RunSummary& summary, const RunSummary& shard) {
    summary.filesChecked += shard.filesChecked;
    summary.filesFailed += shard.filesFailed;
    summary.filesSkipped += shard.filesSkipped;
    summary.filesNotChecked += shard.filesNotChecked;
    summary.objects += shard.objects;
    summary.objectsWithDuplicates += shard.objectsWithDuplicates;
    summary.duplicatePairs += shard.duplicatePairs;
    // A check counts as run when it ran in either of the two; the shard without it adds zeros.
    summary.meshChecks |= shard.meshChecks;
    for (std::size_t k = 0; k < summary.findings.size(); ++k) {
        summary.findings[k].objects += shard.findings[k].objects;
        summary.findings[k].count += shard.findings[k].count;
    }
    summary.runsCancelled += shard.runsCancelled;
    summary.runsStopped += shard.runsStopped;
    // The longest time, not the sum: shards of 12.5 and 9 seconds give 12.5, as for shards that
    // run side by side.
    summary.seconds = std::max(summary.seconds, shard.seconds);
    summary.sarifResultsOmitted += shard.sarifResultsOmitted;
    summary.withBaseline = summary.withBaseline || shard.withBaseline;
    summary.baselineNew += shard.baselineNew;
    summary.baselineWorse += shard.baselineWorse;
    summary.baselineUnchanged += shard.baselineUnchanged;
    summary.baselineBetter += shard.baselineBetter;
    summary.baselineAbsent += shard.baselineAbsent;
}

// Finds the number of pairs in the text of a report: 0 when it says that none were found, and no
// value when neither wording is in it or the number is not followed by the expected words.
std::optional<long long> ReportedDuplicatePairs(std::wstring_view text) {
    if (text.find(AfterBlankLine(kReportNoneFound)) != std::wstring_view::npos) {
        return 0;
    }
    // Searched for without its leading newlines, so that the text matches with or without the
    // blank line.
    constexpr std::wstring_view kFound = AfterBlankLine(kReportFoundLead);
    std::size_t at = text.find(kFound);
    if (at == std::wstring_view::npos) {
        return std::nullopt;
    }
    long long count = 0;
    std::size_t k = at + kFound.size();
    std::size_t digits = 0;
    // Eighteen digits always fit a long long, so the sum cannot overflow. "12" gives 0 * 10 + 1 =
    // 1, then 1 * 10 + 2 = 12. A nineteenth digit is not read, but left to the comparison with the
    // tail below.
    for (; k < text.size() && text[k] >= L'0' && text[k] <= L'9' && digits < 18; ++k, ++digits) {
        count = count * 10 + (text[k] - L'0');
    }
    constexpr std::wstring_view kRest = kReportFoundTail;
    // At the end of the text substr gives an empty view instead of throwing, as k is at most the
    // size; a report cut off after its number therefore gives no value.
    if (digits == 0 || text.substr(k, kRest.size()) != kRest) {
        return std::nullopt;
    }
    return count;
}

} // namespace tessarin_host
