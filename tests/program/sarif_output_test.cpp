// The SARIF log: its rules, a result per finding placed on the file's lines,
// the cap on locations, and paths as URIs relative to the source root.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sarif_output.h"

namespace {

using namespace tessarin_host;
using nlohmann::json;

#ifdef _WIN32
// The root and the outside path are given per platform because a drive letter adds a segment to
// the URI. The outside path has a space, so the escaping of absolute URIs is checked too.
const std::filesystem::path kRoot = "C:/studio/assets";
const std::string kRootUri = "file:///C:/studio/assets/";
const std::string kOutside = "C:/elsewhere/a b.obj";
const std::string kOutsideUri = "file:///C:/elsewhere/a%20b.obj";
#else
const std::filesystem::path kRoot = "/studio/assets";
const std::string kRootUri = "file:///studio/assets/";
const std::string kOutside = "/elsewhere/a b.obj";
const std::string kOutsideUri = "file:///elsewhere/a%20b.obj";
#endif

TEST(SarifOutputTest, PathsAreRelativeToTheSourceRootWhereTheyCanBe) {
    struct UriCase {
        std::string path;
        std::string uri;
        bool relative;
    };
    // A path is resolved against the root before it is judged: "./a/../b/c.off" stays below it,
    // while "../up.obj" climbs to studio/up.obj and needs an absolute URI. The prefix of that URI
    // is cut from kOutsideUri before "elsewhere", which keeps the drive on Windows. Names are
    // escaped by UTF-8 byte, so ä gives %C3%A4, and # gives %23 because a bare one would start a
    // fragment.
    const UriCase cases[] = {
        {"examples/split_seam.obj", "examples/split_seam.obj", true},
        {"./a/../b/c.off", "b/c.off", true},
        {"dir with space/ä#1.obj", "dir%20with%20space/%C3%A4%231.obj", true},
        {(kRoot / "sub/x.obj").generic_string(), "sub/x.obj", true},
        {kOutside, kOutsideUri, false},
        {"../up.obj", kOutsideUri.substr(0, kOutsideUri.find("elsewhere")) + "studio/up.obj",
         false},
    };
    for (const UriCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileUri(c.path, kRoot), std::make_pair(c.uri, c.relative));
    }
}

// One file with an object of each kind: one without findings, one with duplicates and one whose
// check was cancelled.
FileOutcome Seams() {
    ObjectOutcome clean;
    clean.fullName = "seams.clean";
    ObjectOutcome split;
    split.fullName = "seams.split";
    split.threshold = "0.001";
    split.duplicatePairs = 2;
    // Five duplicate edges but only three locations below, so the log has to report the other two
    // as unlisted.
    split.duplicateEdges = 5;
    split.locations = {{1, {2, 3}, 12}, {4, {5, 6}, 13}, {10, {11, 12}, 0}};
    ObjectOutcome cancelled;
    cancelled.fullName = "seams.late";
    cancelled.cancelled = true;
    return {"seams.obj", std::nullopt, 0, {clean, split, cancelled}};
}

TEST(SarifOutputTest, EachFindingIsAResultOnTheLinesOfItsFile) {
    // A file that could not be read has an error text, the line of the error and no objects.
    FileOutcome broken{"bad/broken.off", "\"x\" is not a number", 7, {}};
    json log = json::parse(SarifLog({Seams(), broken}, {"Tessarin", "1.0"}, kRoot));
    EXPECT_EQ(log["version"], "2.1.0");
    ASSERT_EQ(log["runs"].size(), 1u);
    const json& run = log["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["name"], "Tessarin");
    EXPECT_EQ(run["tool"]["driver"]["version"], "1.0");
    std::vector<std::string> rules;
    // The order of the rules matters as well as their ids, because a result's ruleIndex is a
    // position in this array.
    for (const json& rule : run["tool"]["driver"]["rules"]) {
        rules.push_back(rule["id"]);
    }
    EXPECT_EQ(rules, (std::vector<std::string>{kDuplicateEdgesRule, kUnreadableFileRule,
                                               kIncompleteCheckRule}));
    EXPECT_EQ(run["originalUriBaseIds"]["%SRCROOT%"]["uri"], kRootUri);
    // The run holds both a cancelled check and an unreadable file, so it does not count as
    // successful.
    EXPECT_EQ(run["invocations"][0]["executionSuccessful"], false);

    const json& results = run["results"];
    // The object without findings adds no result. The others follow in input order: the split
    // object, the cancelled one, then the broken file.
    ASSERT_EQ(results.size(), 3u);
    const json& duplicates = results[0];
    EXPECT_EQ(duplicates["ruleId"], kDuplicateEdgesRule);
    EXPECT_EQ(duplicates["ruleIndex"], 0);
    // The text lists the three known locations, then counts the rest: 5 duplicate edges - 3 listed
    // = 2 more.
    EXPECT_EQ(duplicates["message"]["text"],
              "seams.split: 2 duplicate edge pairs (threshold 0.001): edge 1 (vertices 2 and 3), "
              "edge 4 (vertices 5 and 6), edge 10 (vertices 11 and 12), and 2 more duplicate "
              "edges.");
    ASSERT_EQ(duplicates["locations"].size(), 3u);
    const json& first = duplicates["locations"][0];
    EXPECT_EQ(first["physicalLocation"]["artifactLocation"],
              json({{"uri", "seams.obj"}, {"uriBaseId", "%SRCROOT%"}}));
    EXPECT_EQ(first["physicalLocation"]["region"]["startLine"], 12);
    EXPECT_EQ(first["message"]["text"], "edge 1 (vertices 2 and 3)");
    // A line that is not known is no region.
    EXPECT_FALSE(duplicates["locations"][2]["physicalLocation"].contains("region"));
    // The properties repeat the finding as plain numbers, so a tool need not parse them out of the
    // message.
    EXPECT_EQ(duplicates["properties"]["duplicateEdges"][1],
              json({{"edge", 4}, {"vertices", {5, 6}}, {"line", 13}}));
    EXPECT_EQ(duplicates["properties"]["unlistedEdges"], 2);
    EXPECT_EQ(duplicates["properties"]["duplicatePairs"], 2);

    EXPECT_EQ(results[1]["ruleId"], kIncompleteCheckRule);
    EXPECT_EQ(results[1]["message"]["text"], "seams.late: the check was cancelled");
    EXPECT_EQ(results[2]["ruleId"], kUnreadableFileRule);
    EXPECT_EQ(results[2]["level"], "error");
    EXPECT_EQ(results[2]["locations"][0]["physicalLocation"]["region"]["startLine"], 7);
}

// With no location to list, the message falls back to the total, and all 5 - 0 = 5 edges count as
// unlisted.
TEST(SarifOutputTest, AResultWithNoLocationListedGivesItsCountAlone) {
    FileOutcome seams = Seams();
    // Index 1 is the split object in the order Seams() returns them.
    seams.objects[1].locations.clear();
    json log = json::parse(SarifLog({seams}, {"Tessarin", "1.0"}, kRoot));
    const json& duplicates = log["runs"][0]["results"][0];
    EXPECT_EQ(duplicates["message"]["text"],
              "seams.split: 2 duplicate edge pairs (threshold 0.001), 5 duplicate edges.");
    // The key is still written, as an empty array.
    EXPECT_EQ(duplicates["locations"], json::array());
    EXPECT_EQ(duplicates["properties"]["unlistedEdges"], 5);
}

TEST(SarifOutputTest, ACleanRunHasNoResultAndSucceeds) {
    // A default ObjectOutcome has no duplicates and is not cancelled, so it must add nothing to
    // the results.
    FileOutcome clean{"clean.obj", std::nullopt, 0, {ObjectOutcome()}};
    json log = json::parse(SarifLog({clean}, {"Tessarin", "1.0"}, kRoot));
    EXPECT_EQ(log["runs"][0]["results"], json::array());
    EXPECT_EQ(log["runs"][0]["invocations"][0]["executionSuccessful"], true);
}

} // namespace
