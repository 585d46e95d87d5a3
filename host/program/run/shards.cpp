/*
 * Splits a file list into shards by size, and turns the record of a shard's run into JSON and
 * back. FileSizes measures the list once, and ShardFiles and FileListFingerprint take that same
 * vector, whose entry k belongs to file k of the list. ManifestJson puts the manifest inside the
 * run's summary and ManifestOfJson reads it out again, so a key changed in one must change in the
 * other.
 */
#include "shards.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "program_arguments.h"
#include "sarif_output.h"

namespace tessarin_host {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// With sizes 5, 9, 4, 4 and two shards the order is 9, 5, 4, 4: the 9 goes to shard 1, the 5 and
// the first 4 to shard 2. Both then hold 9 bytes, and the last 4 goes to shard 1, which has fewer
// files.
std::vector<std::size_t> ShardFiles(const FileList& list, const std::vector<std::uintmax_t>& sizes,
                                    std::size_t index, std::size_t count) {
    std::vector<std::size_t> bySize(list.files.size());
    std::iota(bySize.begin(), bySize.end(), std::size_t{0});
    // Stable, so files of one size keep their list order; otherwise two machines could break ties
    // differently and their shards would overlap.
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    std::vector<std::uintmax_t> bytes(count, 0);
    // Files of size 0 spread by their number, so that a list of unreadable
    // entries does not land in one shard.
    std::vector<std::size_t> files(count, 0);
    std::vector<std::size_t> mine;
    for (std::size_t file : bySize) {
        std::size_t lightest = 0;
        for (std::size_t shard = 1; shard < count; ++shard) {
            if (bytes[shard] < bytes[lightest] ||
                (bytes[shard] == bytes[lightest] && files[shard] < files[lightest])) {
                lightest = shard;
            }
        }
        bytes[lightest] += sizes[file];
        ++files[lightest];
        // Every file is placed, not just this shard's, as each choice depends on all the earlier
        // ones.
        if (lightest + 1 == index) {
            mine.push_back(file);
        }
    }
    std::sort(mine.begin(), mine.end());
    return mine;
}

std::vector<std::uintmax_t> FileSizes(const FileList& list) {
    std::vector<std::uintmax_t> sizes;
    for (const ListedFile& file : list.files) {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(ArgumentPath(file.path), error);
        // An entry is added on failure too, which keeps the sizes in step with the list.
        sizes.push_back(error ? 0 : size);
    }
    return sizes;
}

std::string FileListFingerprint(const FileList& list, const std::vector<std::uintmax_t>& sizes) {
    std::vector<std::string> entries;
    for (std::size_t k = 0; k < list.files.size(); ++k) {
        // The null character ends the path, so that path "a1" with size 2 differs from "a" with
        // size 12.
        entries.push_back(list.files[k].path + '\0' + std::to_string(sizes[k]) + '\n');
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& entry : entries) {
        all += entry;
    }
    return std::to_string(list.files.size()) + ":" + StableHash(all);
}

std::string ManifestJson(const RunSummary& summary, const ShardManifest& manifest) {
    Json json = Json::parse(SummaryJson(summary));
    json["shard"] = {{"index", manifest.index},
                     {"count", manifest.count},
                     {"fileList", manifest.fingerprint},
                     {"format", manifest.format},
                     {"output", manifest.output ? Json(*manifest.output) : Json(nullptr)},
                     {"exitStatus", manifest.exitStatus},
                     {"positions", manifest.positions},
                     {"files", manifest.files}};
    // Bytes that are not valid UTF-8, as file names may hold, are replaced; the default handler
    // would throw.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ShardManifest ManifestOfJson(const std::string& text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception&) {
        throw std::invalid_argument("not JSON");
    }
    if (!json.is_object() || !json.contains("shard")) {
        throw std::invalid_argument("not the summary of a shard: it has no \"shard\"; run each "
                                    "shard with --shard I/N --summary-json FILE");
    }
    try {
        // A missing key or a wrong type throws a Json::exception, which is reworded below; the
        // length error is no Json::exception and passes through unchanged.
        const Json& shard = json.at("shard");
        ShardManifest manifest;
        manifest.index = shard.at("index").get<std::size_t>();
        manifest.count = shard.at("count").get<std::size_t>();
        manifest.fingerprint = shard.at("fileList").get<std::string>();
        manifest.format = shard.at("format").get<std::string>();
        if (!shard.at("output").is_null()) {
            manifest.output = shard.at("output").get<std::string>();
        }
        manifest.exitStatus = shard.at("exitStatus").get<int>();
        manifest.positions = shard.at("positions").get<std::vector<std::size_t>>();
        manifest.files = shard.at("files").get<std::vector<std::string>>();
        if (manifest.positions.size() != manifest.files.size()) {
            throw std::invalid_argument("its \"positions\" and \"files\" differ in length");
        }
        return manifest;
    } catch (const Json::exception& error) {
        throw std::invalid_argument(std::string("its \"shard\" is not a manifest: ") +
                                    error.what());
    }
}

std::string PathFromSummary(const std::string& output, const std::string& summaryFile) {
    const fs::path folder = fs::absolute(ArgumentPath(summaryFile)).parent_path();
    // Output out/r.txt beside summary out/s.json gives r.txt. The result is empty where no
    // relative path exists, as between two Windows drives, and the absolute path is used.
    const fs::path relative =
        fs::absolute(ArgumentPath(output)).lexically_normal().lexically_relative(folder);
    return PathText(relative.empty() ? fs::absolute(ArgumentPath(output)) : relative);
}

} // namespace tessarin_host
