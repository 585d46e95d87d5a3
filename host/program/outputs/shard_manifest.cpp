/*
 * Writes and reads the record that one shard of a split run leaves behind, kept under a "shard"
 * key inside the run's summary JSON. ManifestJson and ManifestOfJson must agree on the keys and
 * their types. PathFromSummary expresses an output's path as seen from the summary file's folder.
 */
#include "shard_manifest.h"

#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "program_arguments.h"

namespace tessarin_host {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string ManifestJson(const RunSummary& summary, const ShardManifest& manifest) {
    // The summary's text is parsed again so that the shard becomes one more key of the same
    // object, which SummaryOfJson can still read.
    Json json = Json::parse(SummaryJson(summary));
    json["shard"] = {{"index", manifest.index},
                     {"count", manifest.count},
                     {"fileList", manifest.fingerprint},
                     {"format", manifest.format},
                     {"output", manifest.output ? Json(*manifest.output) : Json(nullptr)},
                     {"exitStatus", manifest.exitStatus},
                     {"positions", manifest.positions},
                     {"files", manifest.files}};
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Each failure reaches the caller as std::invalid_argument, whether the text is no JSON, has no
// shard or has a key that is missing or of the wrong type.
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
        // The two lists run side by side, so they must be equally long. This exception is no
        // Json::exception and passes the handler below with its own message.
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
    // With "out/s1.json" as the summary and "logs/s1.sarif" as the output, both from one working
    // folder, this gives "../logs/s1.sarif".
    const fs::path relative =
        fs::absolute(ArgumentPath(output)).lexically_normal().lexically_relative(folder);
    // The relative path is empty when there is none, as between two drives; the absolute path is
    // used then.
    return PathText(relative.empty() ? fs::absolute(ArgumentPath(output)) : relative);
}

} // namespace tessarin_host
