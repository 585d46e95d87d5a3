// Which files a shard checks: each file in exactly one shard, the shards
// balanced by size, the same on every machine; and the list's fingerprint.
#include <gtest/gtest.h>

#include <numeric>

#include "shard_manifest.h"
#include "shards.h"

namespace {

using namespace tessarin_host;

FileList ListOf(std::size_t files) {
    FileList list;
    for (std::size_t k = 0; k < files; ++k) {
        // The number in the path is the file's place in the list; sizes are passed separately, in
        // the same order.
        list.files.push_back({"f" + std::to_string(k) + ".obj", ""});
    }
    return list;
}

TEST(ShardFilesTest, EachFileIsInOneShardAndTheShardsAreBalancedBySize) {
    struct Case {
        std::vector<std::uintmax_t> sizes;
        std::size_t shards;
        // Each shard's files.
        std::vector<std::vector<std::size_t>> expected;
    };
    // In the first case 100 and 98 go to separate shards, then the 2 makes both 100; the tie goes
    // to the lower shard, so file 1 joins the first and file 2 the second. With sizes of 0 the
    // totals stay equal, and a tie rule of the lowest shard alone would put all five files in
    // shard 1.
    const Case cases[] = {
        // The largest first, each to the lightest shard: 101 bytes each.
        {{100, 1, 1, 98, 2}, 2, {{0, 1}, {2, 3, 4}}},
        {{5, 5, 5, 5}, 2, {{0, 2}, {1, 3}}},
        // Empty or unreadable entries spread by their number.
        {{0, 0, 0, 0, 0}, 3, {{0, 3}, {1, 4}, {2}}},
        // More shards than files: some check nothing.
        {{7}, 3, {{0}, {}, {}}},
        {{}, 2, {{}, {}}},
    };
    for (const Case& c : cases) {
        const FileList list = ListOf(c.sizes.size());
        std::vector<std::size_t> all;
        // Shards are numbered from 1, the expected lists from 0.
        for (std::size_t shard = 1; shard <= c.shards; ++shard) {
            SCOPED_TRACE(shard);
            const std::vector<std::size_t> files = ShardFiles(list, c.sizes, shard, c.shards);
            EXPECT_EQ(files, c.expected[shard - 1]);
            all.insert(all.end(), files.begin(), files.end());
        }
        // Sorted together, the shards' files must be exactly 0 to n - 1: a file left out or given
        // to two shards breaks the equality.
        std::sort(all.begin(), all.end());
        std::vector<std::size_t> every(c.sizes.size());
        std::iota(every.begin(), every.end(), std::size_t{0});
        EXPECT_EQ(all, every);
    }
}

TEST(ShardFilesTest, TheFingerprintFollowsThePathsAndSizesNotTheirOrder) {
    FileList list = ListOf(3);
    const std::string fingerprint = FileListFingerprint(list, {1, 2, 3});
    EXPECT_EQ(fingerprint.substr(0, 2), "3:");
    FileList reversed = list;
    std::reverse(reversed.files.begin(), reversed.files.end());
    // The sizes are reversed along with the paths, so f0.obj still has size 1 and f2.obj size 3;
    // what counts is the pairing, not the place.
    EXPECT_EQ(FileListFingerprint(reversed, {3, 2, 1}), fingerprint);
    EXPECT_NE(FileListFingerprint(list, {1, 2, 4}), fingerprint);
    list.files[0].path = "g0.obj";
    EXPECT_NE(FileListFingerprint(list, {1, 2, 3}), fingerprint);
}

TEST(ShardFilesTest, AManifestComesBackFromTheSummary) {
    ShardManifest manifest{
        2, 4, "3:0123456789abcdef", "sarif", "shard-2.sarif", {1, 5}, {"a.obj", "b.obj"}, 1};
    RunSummary summary;
    summary.filesChecked = 2;
    const std::string text = ManifestJson(summary, manifest);
    const ShardManifest back = ManifestOfJson(text);
    EXPECT_EQ(back.index, 2u);
    EXPECT_EQ(back.count, 4u);
    EXPECT_EQ(back.fingerprint, manifest.fingerprint);
    EXPECT_EQ(back.output, manifest.output);
    EXPECT_EQ(back.positions, manifest.positions);
    EXPECT_EQ(back.files, manifest.files);
    EXPECT_EQ(back.exitStatus, 1);
    EXPECT_EQ(SummaryOfJson(text).filesChecked, 2u);
    // The same text serves as summary and as manifest, but a summary written without a manifest
    // must not be read as one.
    EXPECT_THROW(ManifestOfJson(SummaryJson(summary)), std::invalid_argument);
}

} // namespace
