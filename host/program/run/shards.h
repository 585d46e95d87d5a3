// A run over one shard of a file list, so that machines share a tree: which
// files each shard checks, and the manifest that lets `tessarin-host merge`
// put the shards' outputs back together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_list.h"
#include "run_summary.h"

namespace tessarin_host {

// The positions in `list` of shard `index` (from 1) of `count`, ascending.
// Files go to shards by size, the largest first, each to the shard with the
// fewest bytes so far (the lower shard among equals), so every machine that
// lists the same tree makes the same shards, each file in exactly one.
std::vector<std::size_t> ShardFiles(const FileList& list, const std::vector<std::uintmax_t>& sizes,
                                    std::size_t index, std::size_t count);

// Each listed file's size in bytes; 0 for one that cannot be examined.
std::vector<std::uintmax_t> FileSizes(const FileList& list);

// The list's count and a hash of its sorted paths and sizes ("1234:" then 16
// hex digits): the same for the same tree on every machine.
std::string FileListFingerprint(const FileList& list, const std::vector<std::uintmax_t>& sizes);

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
