// The manifest of a run over one shard of a file list, written with its
// summary, that lets `tessarin-host merge` put the shards' outputs back
// together.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "run_summary.h"

namespace tessarin_host {

struct ShardManifest {
    std::size_t index = 0;
    std::size_t count = 0;
    // FileListFingerprint of the whole list.
    std::string fingerprint;
    // "text", "json" or "sarif".
    std::string format;
    // The shard's --output, relative to the manifest's folder; none for the
    // standard output.
    std::optional<std::string> output;
    // The shard's files: their positions in the whole list, and their paths.
    std::vector<std::size_t> positions;
    std::vector<std::string> files;
    // The shard's exit status.
    int exitStatus = 0;
};

// The run's summary (SummaryJson) with the manifest under "shard", as one
// JSON object.
std::string ManifestJson(const RunSummary& summary, const ShardManifest& manifest);

// The manifest of a summary that has one; throws std::invalid_argument for
// a text that is not a shard's summary, saying what is missing.
ShardManifest ManifestOfJson(const std::string& text);

// `output` as seen from the folder of `summaryFile`, both as named.
std::string PathFromSummary(const std::string& output, const std::string& summaryFile);

} // namespace tessarin_host
