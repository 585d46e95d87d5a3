/*
 * Rebuilds from the summaries and outputs of the shards the one output and one summary of a whole
 * run. RunMerge parses the arguments, reads each summary with ReadShard, and has CheckShards
 * refuse a set that is incomplete or mixed and put the rest in order. Only then does MergedJson or
 * MergedSarif read the outputs, give each record its file's position in the whole list and sort by
 * it. A refused input travels as a MergeError up to RunMerge, which prints it and returns
 * kFailure. The merged text is complete in memory before WriteFile opens the output, so a refused
 * merge writes nothing.
 */
#include "shard_merge.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "error_lines.h"
#include "program_arguments.h"
#include "run_summary.h"
#include "sarif_output.h"
#include "shard_manifest.h"

namespace tessarin_host {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The exit status for a usage error, a MergeError or a failed write; it then replaces the worst
// status of the shards.
constexpr int kFailure = 2;

// One shard as the merge uses it. The manifest and the summary come from the same JSON text, and
// ReadShard either fills every field or throws.
struct Shard {
    std::string summaryFile;
    ShardManifest manifest;
    RunSummary summary;
    // The absolute path of the shard's output, resolved by ReadShard; manifest.output keeps the
    // name as the manifest gives it.
    std::string output;
};

// What stops a merge: the message names the file or the shard.
struct MergeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads in binary, so the bytes arrive unchanged on each platform. `what` only words the message,
// which also carries the system's reason from errno.
std::string ReadWhole(const std::string& path, const char* what) {
    std::ifstream in(ArgumentPath(path), std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    if (!in || in.bad()) {
        throw MergeError("cannot read the " + std::string(what) + " " + path + ": " +
                         std::strerror(errno));
    }
    return text.str();
}

// The text is parsed twice, once for the manifest and once for the summary. An
// std::invalid_argument from either becomes a MergeError that names the summary file, since
// RunMerge catches only that type.
Shard ReadShard(const std::string& summaryFile) {
    const std::string text = ReadWhole(summaryFile, "shard summary");
    Shard shard;
    shard.summaryFile = summaryFile;
    try {
        shard.manifest = ManifestOfJson(text);
        shard.summary = SummaryOfJson(text);
    } catch (const std::invalid_argument& error) {
        throw MergeError(summaryFile + ": " + error.what());
    }
    if (!shard.manifest.output) {
        throw MergeError(summaryFile + ": shard " + std::to_string(shard.manifest.index) +
                         " wrote to the standard output: run each shard with --output FILE");
    }
    const fs::path output = ArgumentPath(*shard.manifest.output);
    // A relative output is taken from the summary's folder, not from the current one, so shards'
    // folders can be moved before the merge. For example, the summary "out/s1.json" with the
    // output "s1.jsonl" gives "out/s1.jsonl" below the current folder.
    shard.output = PathText(output.is_absolute()
                                ? output
                                : fs::absolute(ArgumentPath(summaryFile)).parent_path() / output);
    return shard;
}

// The shards in order, each once, all of the same list and format.
void CheckShards(std::vector<Shard>& shards, const std::string& format) {
    // `shards` must not be empty; RunMerge ensures it by making the summaries a required option.
    // This reference and the pointers in byIndex point into the vector, so the sort that moves its
    // elements has to stay the last step.
    const Shard& first = shards.front();
    std::map<std::size_t, const Shard*> byIndex;
    for (const Shard& shard : shards) {
        const ShardManifest& manifest = shard.manifest;
        if (manifest.count != first.manifest.count) {
            throw MergeError(shard.summaryFile + " is shard " + std::to_string(manifest.index) +
                             " of " + std::to_string(manifest.count) + ", but " +
                             first.summaryFile + " is one of " +
                             std::to_string(first.manifest.count));
        }
        if (manifest.fingerprint != first.manifest.fingerprint) {
            throw MergeError(shard.summaryFile + " comes from another file list than " +
                             first.summaryFile + " (" + manifest.fingerprint + ", not " +
                             first.manifest.fingerprint + "): every shard must list the same tree");
        }
        if (manifest.format != format) {
            throw MergeError(shard.summaryFile + ": the shard wrote " + manifest.format + ", not " +
                             format);
        }
        // emplace leaves an index that is already there untouched, so on a duplicate at->second is
        // still the earlier shard and the message can name both files.
        auto [at, added] = byIndex.emplace(manifest.index, &shard);
        if (!added) {
            throw MergeError("shard " + std::to_string(manifest.index) + " of " +
                             std::to_string(manifest.count) + " appears twice: " +
                             at->second->summaryFile + " and " + shard.summaryFile);
        }
    }
    std::string missing;
    // Shard indexes count from 1. With shards 1 and 3 of 4 given, `missing` becomes "2, 4", and
    // its comma selects the plural: "shards 2, 4 of 4 missing".
    for (std::size_t index = 1; index <= first.manifest.count; ++index) {
        if (!byIndex.count(index)) {
            missing += (missing.empty() ? "" : ", ") + std::to_string(index);
        }
    }
    if (!missing.empty()) {
        throw MergeError("shard" +
                         std::string(missing.find(',') == std::string::npos ? " " : "s ") +
                         missing + " of " + std::to_string(first.manifest.count) +
                         " missing: a shard that did not run is not a clean one");
    }
    // Each file of the list in exactly one shard.
    const std::size_t listed = std::stoul(first.manifest.fingerprint);
    // One flag for each file of the list. The count comes from the fingerprint, which has to begin
    // with it: stoul reads the leading digits and stops at the first other character.
    std::vector<bool> taken(listed, false);
    for (const Shard& shard : shards) {
        for (std::size_t position : shard.manifest.positions) {
            // The range is tested first, so taken[position] is not read past its end. A position
            // already taken means that two shards, or one shard twice, claim the same file.
            if (position >= listed || taken[position]) {
                throw MergeError(shard.summaryFile + ": file " + std::to_string(position) +
                                 " of the list is not this shard's alone");
            }
            taken[position] = true;
        }
    }
    // A flag still false is a file that no shard claims: with 3 files listed and the positions 0
    // and 2 taken, file 1 would silently be absent from the merged output.
    if (std::find(taken.begin(), taken.end(), false) != taken.end()) {
        throw MergeError("the shards do not hold every file of the list");
    }
    std::sort(shards.begin(), shards.end(),
              [](const Shard& a, const Shard& b) { return a.manifest.index < b.manifest.index; });
}

// A record's place in the whole run: its file's position in the list, then
// its own place in its shard's output.
struct Placed {
    // The sort key of both merges. Records of one file share it, and since CheckShards refuses
    // overlapping shards, those of different files do not.
    std::size_t position;
    std::size_t order;
    Json item;
};

// Expects shards that passed CheckShards. Each non-empty line of an output is one record, tied to
// its place in the list by its "file" member, which must match a path in the manifest exactly.
std::string MergedJson(const std::vector<Shard>& shards) {
    std::vector<Placed> records;
    for (const Shard& shard : shards) {
        std::map<std::string, std::size_t> positions;
        // files and positions run in parallel: entry k of both describes the same file.
        for (std::size_t k = 0; k < shard.manifest.files.size(); ++k) {
            positions.emplace(shard.manifest.files[k], shard.manifest.positions[k]);
        }
        std::istringstream text(ReadWhole(shard.output, "shard output"));
        std::string line;
        // The number goes up for skipped empty lines too, so that a message gives the line's true
        // place in the file.
        for (std::size_t number = 1; std::getline(text, line); ++number) {
            if (line.empty()) {
                continue;
            }
            // Only JSON errors are caught here: a line that does not parse, or a "file" that is
            // absent or not a string. The MergeError thrown inside passes through with its own
            // message.
            try {
                Json record = Json::parse(line);
                auto found = positions.find(record.at("file").get<std::string>());
                if (found == positions.end()) {
                    throw MergeError(shard.output + ": line " + std::to_string(number) +
                                     ": a record of a file that is not the shard's");
                }
                records.push_back({found->second, records.size(), std::move(record)});
            } catch (const Json::exception& error) {
                throw MergeError(shard.output + ": line " + std::to_string(number) +
                                 ": not a record: " + error.what());
            }
        }
    }
    // Stability keeps the records of one file in the order their shard wrote them. If shard 1
    // holds files 0 and 2 and shard 2 holds file 1, records read as 0, 0, 2, 1 come out as 0, 0,
    // 1, 2.
    std::stable_sort(records.begin(), records.end(),
                     [](const Placed& a, const Placed& b) { return a.position < b.position; });
    std::string merged;
    for (const Placed& record : records) {
        // An indent of -1 keeps each record on one line, as JSON Lines need. With `replace`, bytes
        // that are not valid UTF-8 become the replacement character; the default handler would
        // throw here, outside the try above.
        merged += record.item.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    }
    return merged;
}

// The URI of the result's first location, or an empty string when there is no location or it names
// no file.
std::string ResultUri(const Json& result) {
    const auto locations = result.find("locations");
    if (locations == result.end() || locations->empty()) {
        return "";
    }
    return locations->at(0).value("/physicalLocation/artifactLocation/uri"_json_pointer,
                                  std::string());
}

// Collects the results of all the shards into one run. The tool's name, version and address are
// those of the last shard read.
SarifLogText MergedSarif(const std::vector<Shard>& shards, std::size_t omittedBefore) {
    // With an error code, current_path gives an empty path on failure instead of throwing.
    std::error_code noRoot;
    const fs::path root = fs::current_path(noRoot);
    std::vector<Placed> results;
    SarifTool tool;
    bool complete = true;
    for (const Shard& shard : shards) {
        Json log;
        try {
            log = Json::parse(ReadWhole(shard.output, "shard output"));
            const Json& run = log.at("runs").at(0);
            const Json& driver = run.at("tool").at("driver");
            tool = {driver.at("name").get<std::string>(), driver.value("version", ""),
                    driver.value("informationUri", "")};
            for (const Json& invocation : run.value("invocations", Json::array())) {
                // One invocation that failed, or does not say that it succeeded, marks the whole
                // merged run as incomplete.
                complete = complete && invocation.value("executionSuccessful", false);
            }
            // The results come in the order of the shard's files: each is
            // placed at the first file from the last one on with its URI.
            std::vector<std::string> uris;
            for (const std::string& file : shard.manifest.files) {
                uris.push_back(FileUri(file, root).first);
            }
            // Only moves forward within a shard, which tells apart files that share a URI. For
            // files with the URIs a, b, a, results with a, a, b, a are placed at files 0, 0, 1, 2.
            std::size_t file = 0;
            for (const Json& result : run.at("results")) {
                const std::string uri = ResultUri(result);
                // The search starts at the current file itself, since a file can have several
                // results. When no URI matches, `file` stays, and the result keeps its place
                // beside the one before it.
                for (std::size_t next = file; next < uris.size(); ++next) {
                    if (uris[next] == uri) {
                        file = next;
                        break;
                    }
                }
                // A shard without files has no position to look up, so a result in its log is
                // placed at 0.
                const std::size_t position =
                    shard.manifest.positions.empty() ? 0 : shard.manifest.positions[file];
                results.push_back({position, results.size(), result});
            }
        } catch (const Json::exception& error) {
            throw MergeError(shard.output + ": not a SARIF log of tessarin-host: " + error.what());
        }
    }
    std::stable_sort(results.begin(), results.end(),
                     [](const Placed& a, const Placed& b) { return a.position < b.position; });
    Json all = Json::array();
    for (Placed& result : results) {
        all.push_back(std::move(result.item));
    }
    // The limit on results is applied to the merged list as a whole, since shards that each keep
    // within it can exceed it together.
    return SarifLogOfResults(std::move(all), tool, root, complete, kMaxSarifResults, omittedBefore);
}

bool WriteFile(const std::string& path, const std::string& text, const char* what) {
    CheckedOutput output(ArgumentPath(path));
    // Failed is asked only after Close, so that an error in finishing the file can count as well
    // as one in writing it.
    output.Write(text);
    output.Close();
    if (output.Failed()) {
        WriteErrorLine(stderr, std::string("cannot write the ") + what + " to " + output.Name() +
                                   ": " + output.Failure());
        return false;
    }
    return true;
}

// No output of the merge is written over a file that it reads.
void CheckNotAnInput(const char* option, const std::string& path,
                     const std::vector<Shard>& shards) {
    std::error_code error;
    for (const Shard& shard : shards) {
        for (const std::string& input : {shard.summaryFile, shard.output}) {
            // equivalent compares the files themselves, not their names, so another spelling or a
            // link to an input is caught. It returns false with an error set for a path that does
            // not exist, so a new output file passes.
            if (fs::equivalent(ArgumentPath(path), ArgumentPath(input), error)) {
                throw MergeError(std::string(option) + " " + path + " names " + input +
                                 ", which the merge reads");
            }
        }
    }
}

} // namespace

int RunMerge(int argc, const char* const* argv, CheckedOutput& standardOutput) {
    CLI::App app("Merges the outputs of a tree's shards (tessarin-host --shard I/N ... "
                 "--summary-json SUMMARY) into what one run over the tree would have written.",
                 "tessarin-host merge");
    // Otherwise a path that begins with "/" could be taken for an option on Windows.
    app.allow_windows_style_options(false);
    std::string format;
    std::string output;
    std::string summaryJson;
    std::vector<std::string> summaries;
    app.add_option("summaries", summaries, "Each shard's --summary-json, its manifest")
        ->type_name("SUMMARY")
        ->required();
    app.add_option("--format", format, "json or sarif: what the shards wrote")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"json", "sarif"}))
        ->required();
    app.add_option("--output", output, "Write the merged records or SARIF log to this file")
        ->type_name("FILE")
        ->required();
    app.add_option("--summary-json", summaryJson,
                   "Also write the summary of all the shards to this file, as one JSON object")
        ->type_name("FILE");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports a request for help as a ParseError too, with the exit code of success.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            standardOutput.Write(app.help());
            return standardOutput.Failed() ? kFailure : 0;
        }
        std::cerr << "tessarin-host merge: " << error.what() << "\n"
                  << "Run tessarin-host merge --help for the options.\n";
        return kFailure;
    }
    try {
        std::vector<Shard> shards;
        for (const std::string& summary : summaries) {
            shards.push_back(ReadShard(summary));
        }
        // Has to come before the merging and the adding up, which rely on shards that are
        // complete, do not overlap and stand in order of index.
        CheckShards(shards, format);
        CheckNotAnInput("--output", output, shards);
        if (!summaryJson.empty()) {
            CheckNotAnInput("--summary-json", summaryJson, shards);
        }
        RunSummary summary;
        int status = 0;
        for (const Shard& shard : shards) {
            AddSummary(summary, shard.summary);
            // The highest status wins: shards that ended with 0, 1 and 0 give 1.
            status = std::max(status, shard.manifest.exitStatus);
        }
        std::string merged;
        if (format == "json") {
            merged = MergedJson(shards);
        } else {
            SarifLogText log = MergedSarif(shards, summary.sarifResultsOmitted);
            // Added before SummaryLine and SummaryJson run below, so that both tell of the results
            // left out by the merge as well as by the shards.
            summary.sarifResultsOmitted += log.resultsOmitted;
            merged = std::move(log.text);
        }
        bool written = WriteFile(output, merged, format == "json" ? "records" : "SARIF log");
        if (format == "sarif") {
            std::fprintf(stderr, "%s\n", SummaryLine(summary).c_str());
        }
        if (!summaryJson.empty()) {
            // WriteFile stands before `&& written`, so the summary is still written when the
            // merged output could not be.
            written = WriteFile(summaryJson, SummaryJson(summary) + "\n", "summary") && written;
        }
        return written ? status : kFailure;
    } catch (const MergeError& error) {
        WriteErrorLine(stderr, error.what());
        return kFailure;
    }
}

} // namespace tessarin_host
