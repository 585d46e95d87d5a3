// A run over one shard of a file list, so that machines share a tree: which
// files each shard checks (its manifest is shard_manifest.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file_list.h"
#include "options.h"
#include "shard_manifest.h"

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

// Keeps in `list` only the files of the options' shard, and says in the
// manifest which they are. Expects the options to name a shard.
ShardManifest ShardOfList(const Options& options, FileList& list);

} // namespace tessarin_host
