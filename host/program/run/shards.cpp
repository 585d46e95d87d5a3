/*
 * Splits a file list among shards by greedy balancing on file size, with no communication between
 * the machines: each one computes the whole assignment and keeps its own part. ShardOfList drives
 * the rest, measuring the sizes once so that the fingerprint and the assignment rest on the same
 * numbers. Both are taken from the whole list, before it is narrowed to the shard's files.
 */
#include "shards.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <numeric>

#include "program_arguments.h"
#include "sarif_output.h"

namespace tessarin_host {

namespace fs = std::filesystem;

std::vector<std::size_t> ShardFiles(const FileList& list, const std::vector<std::uintmax_t>& sizes,
                                    std::size_t index, std::size_t count) {
    // With sizes 5, 9, 4, 5 and two shards, the files are placed in the order 1, 0, 3, 2: shard 1
    // gets positions 1 and 2 (13 bytes), shard 2 gets 0 and 3 (10 bytes).
    std::vector<std::size_t> bySize(list.files.size());
    std::iota(bySize.begin(), bySize.end(), std::size_t{0});
    // Stable, so that files of equal size keep their list order and the assignment does not depend
    // on the library's sort.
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
        // On an error file_size returns the largest uintmax_t, which would sort first and wrap the
        // byte sums.
        const std::uintmax_t size = fs::file_size(ArgumentPath(file.path), error);
        sizes.push_back(error ? 0 : size);
    }
    return sizes;
}

std::string FileListFingerprint(const FileList& list, const std::vector<std::uintmax_t>& sizes) {
    std::vector<std::string> entries;
    for (std::size_t k = 0; k < list.files.size(); ++k) {
        // A path cannot contain the null character, so "a1" with size 2 and "a" with size 12 stay
        // distinct.
        entries.push_back(list.files[k].path + '\0' + std::to_string(sizes[k]) + '\n');
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& entry : entries) {
        all += entry;
    }
    return std::to_string(list.files.size()) + ":" + StableHash(all);
}

ShardManifest ShardOfList(const Options& options, FileList& list) {
    const std::vector<std::uintmax_t> sizes = FileSizes(list);
    ShardManifest manifest;
    manifest.index = options.shard->index;
    manifest.count = options.shard->count;
    manifest.fingerprint = FileListFingerprint(list, sizes);
    manifest.format = options.format == ReportFormat::Json    ? "json"
                      : options.format == ReportFormat::Sarif ? "sarif"
                                                              : "text";
    if (options.output) {
        manifest.output = options.summaryJson
                              ? PathFromSummary(*options.output, *options.summaryJson)
                              : *options.output;
    }
    manifest.positions = ShardFiles(list, sizes, manifest.index, manifest.count);
    std::vector<ListedFile> mine;
    for (std::size_t position : manifest.positions) {
        manifest.files.push_back(list.files[position].path);
        // Moving empties the entry, so its path is copied into the manifest first.
        mine.push_back(std::move(list.files[position]));
    }
    list.files = std::move(mine);
    return manifest;
}

} // namespace tessarin_host
