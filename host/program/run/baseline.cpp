/*
 * Reads an earlier run's JSON Lines into maps keyed by file and full name, and compares the
 * objects of the current run with them. ReadBaseline fills the maps; the other functions only look
 * things up, so one Baseline can be shared as const. File names are compared as plain text, so
 * both runs must name a file in the same way to match.
 */
#include "baseline.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "error_lines.h"
#include "program_arguments.h"
#include "run_summary.h"
#include "text_encoding.h"

namespace tessarin_host {

Baseline ReadBaseline(const std::string& path) {
    std::ifstream in(ArgumentPath(path), std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the baseline " + path + ": " + std::strerror(errno));
    }
    Baseline baseline;
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        // The file is opened in binary, so the "\r" of Windows line ends is still there; without
        // this, a blank line would reach the parser.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        try {
            const nlohmann::json record = nlohmann::json::parse(line);
            const std::string file = record.at("file").get<std::string>();
            const std::string fullName = record.at("fullName").get<std::string>();
            // Stays 0 when there was no message box or its text reports no pairs. The object is
            // stored all the same, so that BaselineState does not take it for new.
            long long pairs = 0;
            if (!record.at("messageBox").is_null()) {
                const std::string text = record.at("messageBox").at("text").get<std::string>();
                pairs = ReportedDuplicatePairs(Utf8ToWide(text)).value_or(0);
            }
            // If an object appears twice, its later record sets the pairs, while findings are
            // replaced name by name.
            baseline.pairs[{file, fullName}] = pairs;
            if (const auto found = record.find("findings");
                found != record.end() && found->is_object()) {
                for (const auto& [name, finding] : found->items()) {
                    baseline.findings[{file, fullName}][name] =
                        finding.at("count").get<long long>();
                }
            }
        } catch (const nlohmann::json::exception& error) {
            throw std::runtime_error("the baseline " + path + ": line " + std::to_string(number) +
                                     ": not a record of tessarin-host --json: " + error.what());
        }
    }
    // getline also stops on a read error. Without this test, a baseline read in part would pass
    // for a whole one, and the objects after the break would count as new.
    if (in.bad()) {
        throw std::runtime_error("cannot read the baseline " + path + ": " + std::strerror(errno));
    }
    return baseline;
}

std::shared_ptr<const Baseline> ReadBaselineOrSay(const std::string& path) {
    try {
        return std::make_shared<Baseline>(ReadBaseline(path));
    } catch (const std::exception& error) {
        WriteErrorLine(stderr, error.what());
        return nullptr;
    }
}

std::string BaselineState(const Baseline& baseline, const std::string& file,
                          const std::string& fullName, long long pairs) {
    auto found = baseline.pairs.find({file, fullName});
    if (found == baseline.pairs.end()) {
        return "new";
    }
    // With 5 pairs in the baseline, 7 are worse, 3 are better and 5 are unchanged.
    return pairs > found->second ? "worse" : pairs < found->second ? "better" : "unchanged";
}

bool FailsAgainstBaseline(const std::string& state) {
    // An empty state, which BaselineState does not return, fails too.
    return state.empty() || state == "new" || state == "worse";
}

bool FindingFailsAgainstBaseline(const Baseline* baseline, const std::string& file,
                                 const std::string& fullName, const std::string& name,
                                 long long count) {
    if (!baseline) {
        return count > 0;
    }
    // Stays 0 when the object or the finding is not in the baseline, so that a single item already
    // fails.
    long long before = 0;
    if (const auto object = baseline->findings.find({file, fullName});
        object != baseline->findings.end()) {
        if (const auto finding = object->second.find(name); finding != object->second.end()) {
            before = finding->second;
        }
    }
    return count > before;
}

std::vector<AbsentObject> AbsentObjects(const Baseline& baseline,
                                        const std::set<std::pair<std::string, std::string>>& seen,
                                        const std::set<std::pair<std::string, std::string>>& clean,
                                        const std::set<std::string>& checked,
                                        const std::set<std::string>& listed, bool reportsUnlisted) {
    std::vector<AbsentObject> absent;
    for (const auto& [key, pairs] : baseline.pairs) {
        // Only objects that had duplicates can have lost them.
        if (pairs <= 0) {
            continue;
        }
        const auto& [file, fullName] = key;
        // The last field tells the two cases apart: false for an object checked and found clean,
        // true for one that is gone. A file that is listed but not checked here adds nothing,
        // since its objects may still be there.
        if (clean.count(key)) {
            absent.push_back({file, fullName, pairs, false});
        } else if (checked.count(file) ? !seen.count(key)
                                       : !listed.count(file) && reportsUnlisted) {
            absent.push_back({file, fullName, pairs, true});
        }
    }
    return absent;
}

} // namespace tessarin_host
