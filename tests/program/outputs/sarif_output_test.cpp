// The SARIF log: its rules, a result per finding placed on the file's lines,
// the cap on locations, and paths as URIs relative to the source root.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sarif_output.h"

namespace {

using namespace tessarin_host;
using nlohmann::json;

#ifdef _WIN32
// A Windows path begins with a drive and has no leading slash, so its file URI needs one put in
// before "C:".
const std::filesystem::path kRoot = "C:/studio/assets";
// The URI of the root ends in a slash. Without it, resolving "sub/x.obj" against it would replace
// "assets" instead of going below it.
const std::string kRootUri = "file:///C:/studio/assets/";
// Outside the root and with a blank in its name, so one path tests both the absolute form and the
// %20.
const std::string kOutside = "C:/elsewhere/a b.obj";
const std::string kOutsideUri = "file:///C:/elsewhere/a%20b.obj";
#else
const std::filesystem::path kRoot = "/studio/assets";
const std::string kRootUri = "file:///studio/assets/";
const std::string kOutside = "/elsewhere/a b.obj";
const std::string kOutsideUri = "file:///elsewhere/a%20b.obj";
#endif

// FileUri gives the URI and whether it is relative to the root. The second value matters to the
// log: a relative URI needs %SRCROOT% named beside it, an absolute one stands alone.
TEST(SarifOutputTest, PathsAreRelativeToTheSourceRootWhereTheyCanBe) {
    struct UriCase {
        std::string path;
        std::string uri;
        bool relative;
    };
    // Dot segments are resolved first, so "./a/../b/c.off" gives "b/c.off". The letter ä is the
    // two UTF-8 bytes C3 A4, and "#" has to be escaped because it would begin a fragment. For
    // "../up.obj", one step up from the root leaves it, and the expected URI is built from the
    // part of kOutsideUri before "elsewhere".
    const UriCase cases[] = {
        {"examples/split_seam.obj", "examples/split_seam.obj", true},
        {"./a/../b/c.off", "b/c.off", true},
        {"dir with space/ä#1.obj", "dir%20with%20space/%C3%A4%231.obj", true},
        {(kRoot / "sub/x.obj").generic_string(), "sub/x.obj", true},
        {kOutside, kOutsideUri, false},
        {"../up.obj", kOutsideUri.substr(0, kOutsideUri.find("elsewhere")) + "studio/up.obj",
         false},
#ifdef _WIN32
        // A root without a drive is on the source root's drive: it gave
        // "/elsewhere/..." under %SRCROOT%.
        {"\\elsewhere\\a b.obj", kOutsideUri, false},
        {"\\studio\\assets\\sub\\x.obj", "sub/x.obj", true},
        // A lower-case drive gave an absolute URI below the source root.
        {"c:/studio/assets/sub/x.obj", "sub/x.obj", true},
        {"c:\\elsewhere\\a b.obj", kOutsideUri, false},
        {"C:sub/x.obj", "sub/x.obj", true},
#else
        // A name that is not UTF-8 gave U+FFFD's bytes, which name no file.
        {"caf\xE9.obj", "caf%E9.obj", true},
        {"/elsewhere/caf\xE9.obj", "file:///elsewhere/caf%E9.obj", false},
#endif
    };
    for (const UriCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileUri(c.path, kRoot), std::make_pair(c.uri, c.relative));
    }
}

// One file with the three kinds of object that the log tells apart: a clean one, one with
// duplicates and one whose check was cancelled. Several tests below reach the middle one as
// objects[1], so the order matters.
FileOutcome Seams() {
    ObjectOutcome clean;
    clean.fullName = "seams.clean";
    ObjectOutcome split;
    split.fullName = "seams.split";
    split.threshold = "0.001";
    split.duplicatePairs = 2;
    // More edges than the three located below, so that 5 - 3 = 2 are left to be reported as
    // unlisted.
    split.duplicateEdges = 5;
    split.locations = {{1, {2, 3}, 12, 4}, {4, {5, 6}, 13, 1}, {10, {11, 12}, 0}};
    ObjectOutcome cancelled;
    cancelled.fullName = "seams.late";
    cancelled.cancelled = true;
    return {"seams.obj", std::nullopt, 0, {clean, split, cancelled}};
}

TEST(SarifOutputTest, EachFindingIsAResultOnTheLinesOfItsFile) {
    FileOutcome broken{"bad/broken.off", "\"x\" is not a number", 7, {}};
    json log = json::parse(SarifLog({Seams(), broken}, {"Tessarin", "1.0"}, kRoot).text);
    EXPECT_EQ(log["version"], "2.1.0");
    ASSERT_EQ(log["runs"].size(), 1u);
    const json& run = log["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["name"], "Tessarin");
    EXPECT_EQ(run["tool"]["driver"]["version"], "1.0");
    std::vector<std::string> rules;
    // The order of the rules is part of what is tested, because a result points at its rule by
    // position: ruleIndex 0 below is the first name in this list.
    for (const json& rule : run["tool"]["driver"]["rules"]) {
        rules.push_back(rule["id"]);
    }
    EXPECT_EQ(rules,
              (std::vector<std::string>{kDuplicateEdgesRule, kUnreadableFileRule,
                                        kIncompleteCheckRule, "reversed-copies", "doubled-faces",
                                        "unwelded-vertices", "zero-length-edges"}));
    EXPECT_EQ(run["originalUriBaseIds"]["%SRCROOT%"]["uri"], kRootUri);
    // The run counts as unsuccessful here, with a cancelled check and a file that could not be
    // read. Duplicate edges alone are a finding, not a failure of the run.
    EXPECT_EQ(run["invocations"][0]["executionSuccessful"], false);

    const json& results = run["results"];
    // Three results from three objects and a broken file: the clean object gives none, and the
    // other two objects and the broken file give one each. The assertion stops the test before a
    // result that is not there is indexed.
    ASSERT_EQ(results.size(), 3u);
    const json& duplicates = results[0];
    EXPECT_EQ(duplicates["ruleId"], kDuplicateEdgesRule);
    EXPECT_EQ(duplicates["ruleIndex"], 0);
    EXPECT_EQ(duplicates["message"]["text"],
              "seams.split: 2 duplicate edge pairs at threshold 0.001; 3 of 5 edges located");
    ASSERT_EQ(duplicates["locations"].size(), 3u);
    const json& first = duplicates["locations"][0];
    EXPECT_EQ(first["physicalLocation"]["artifactLocation"],
              json({{"uri", "seams.obj"}, {"uriBaseId", "%SRCROOT%"}}));
    EXPECT_EQ(first["physicalLocation"]["region"]["startLine"], 12);
    EXPECT_EQ(first["message"]["text"], "edge 1 (vertices 2 and 3), duplicate of edge 4");
    // An edge whose pair is not known is named alone.
    EXPECT_EQ(duplicates["locations"][2]["message"]["text"], "edge 10 (vertices 11 and 12)");
    // A line that is not known is no region.
    EXPECT_FALSE(duplicates["locations"][2]["physicalLocation"].contains("region"));
    // The properties repeat as numbers what the location's message says in words, so a program
    // need not take the sentence apart.
    EXPECT_EQ(duplicates["properties"]["duplicateEdges"][1],
              json({{"edge", 4}, {"vertices", {5, 6}}, {"line", 13}, {"duplicateOf", 1}}));
    EXPECT_EQ(duplicates["properties"]["unlistedEdges"], 2);
    EXPECT_EQ(duplicates["properties"]["duplicatePairs"], 2);

    EXPECT_EQ(results[1]["ruleId"], kIncompleteCheckRule);
    EXPECT_EQ(results[1]["message"]["text"], "seams.late: the check was cancelled");
    EXPECT_EQ(results[2]["ruleId"], kUnreadableFileRule);
    EXPECT_EQ(results[2]["level"], "error");
    EXPECT_EQ(results[2]["locations"][0]["physicalLocation"]["region"]["startLine"], 7);
}

// The log is made from no files at all: the rules are listed whether or not a result uses them.
// The help address is the one passed in, with a fixed anchor added to it.
TEST(SarifOutputTest, RulesHaveHelpAndAHelpUri) {
    json log =
        json::parse(SarifLog({}, {"Tessarin", "1.0", "https://example.com/doc"}, kRoot).text);
    for (const json& rule : log["runs"][0]["tool"]["driver"]["rules"]) {
        EXPECT_FALSE(rule["help"]["text"].get<std::string>().empty());
        EXPECT_EQ(rule["helpUri"], "https://example.com/doc#the-sarif-log");
    }
}

TEST(SarifOutputTest, CountsHaveThousandsSeparators) {
    // Digits are grouped by three from the right, so 999 has no comma and 1000 is the first to get
    // one. The minus sign is not counted as a digit: -25000 gives "-25,000".
    const std::pair<long long, std::string> cases[] = {
        {0, "0"},        {999, "999"},           {1000, "1,000"},
        {6400, "6,400"}, {1234567, "1,234,567"}, {-25000, "-25,000"}};
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(WithThousands(count), text);
    }
    ObjectOutcome soup;
    soup.fullName = "asset0";
    soup.threshold = "0.001";
    soup.duplicatePairs = 3200;
    soup.duplicateEdges = 6400;
    // The same place a hundred times. The located count is the length of this list, and the total
    // comes from duplicateEdges, which gives "100 of 6,400".
    soup.locations.assign(100, {17, {7, 14}, 3, 30});
    json log = json::parse(
        SarifLog({{"asset0.obj", std::nullopt, 0, {soup}}}, {"Tessarin", "1.0"}, kRoot).text);
    EXPECT_EQ(log["runs"][0]["results"][0]["message"]["text"],
              "asset0: 3,200 duplicate edge pairs at threshold 0.001; 100 of 6,400 edges located");
}

// Looks at the first result only, so the file passed in must give at least one. For Seams that is
// the split object, as the clean one before it has no result.
std::string Fingerprint(const FileOutcome& file) {
    json log = json::parse(SarifLog({file}, {"Tessarin", "1.0"}, kRoot).text);
    return log["runs"][0]["results"][0]["partialFingerprints"]["tessarinObject/v1"];
}

// A fingerprint lets a later log be matched with an earlier one. It must therefore not move when
// fewer edges are located, but must change when the number of pairs goes from 2 to 3 or the file
// has another name.
TEST(SarifOutputTest, FingerprintsStayWhileTheObjectAndItsDuplicatesDo) {
    const std::string first = Fingerprint(Seams());
    EXPECT_EQ(first.size(), 16u);
    FileOutcome sameAgain = Seams();
    // Other places of the same duplicates, or fewer of them located.
    sameAgain.objects[1].locations.resize(1);
    EXPECT_EQ(Fingerprint(sameAgain), first);
    FileOutcome morePairs = Seams();
    morePairs.objects[1].duplicatePairs = 3;
    EXPECT_NE(Fingerprint(morePairs), first);
    FileOutcome otherFile = Seams();
    otherFile.file = "other.obj";
    EXPECT_NE(Fingerprint(otherFile), first);
}

// Two edges for each pair and no locations, which is enough where only the order and the number of
// results are tested.
ObjectOutcome WithPairs(const std::string& name, long long pairs) {
    ObjectOutcome object;
    object.fullName = name;
    object.threshold = "0.001";
    object.duplicatePairs = pairs;
    object.duplicateEdges = 2 * pairs;
    return object;
}

TEST(SarifOutputTest, PastTheMostResultsTheObjectsWithTheMostPairsAreKept) {
    FileOutcome tree{"t.obj",
                     std::nullopt,
                     0,
                     {WithPairs("a", 1), WithPairs("b", 5), WithPairs("c", 2), WithPairs("d", 5)}};
    ObjectOutcome late = WithPairs("e", 1);
    // A cancelled object that also has a pair gives two results, one for its duplicates and one
    // for the check that did not end. With the four objects above that makes six, so a limit of 3
    // leaves out 3.
    late.cancelled = true;
    tree.objects.push_back(late);
    SarifLogText log = SarifLog({tree}, {"Tessarin", "1.0"}, kRoot, {}, 3);
    EXPECT_EQ(log.resultsOmitted, 3u);
    const json run = json::parse(log.text)["runs"][0];
    std::vector<std::string> kept;
    for (const json& result : run["results"]) {
        // The message begins with the object's name, and the names here are one letter long, so
        // the first character tells which object was kept.
        kept.push_back(result["message"]["text"].get<std::string>().substr(0, 1));
    }
    // The problem always, then the two of 5 pairs, in file order.
    EXPECT_EQ(kept, (std::vector<std::string>{"b", "d", "e"}));
    EXPECT_EQ(run["invocations"][0]["toolExecutionNotifications"][0]["message"]["text"],
              "3 results of objects with fewer duplicate pairs left out: a run holds at most 3 "
              "results");
    // Without the last argument the built-in limit applies, and six results are well under it.
    EXPECT_EQ(SarifLog({tree}, {"Tessarin", "1.0"}, kRoot).resultsOmitted, 0u);
}

// SARIF has no state for better or worse: both become "updated", so the direction of the change
// cannot be read from the state alone. Absent objects have no outcome in the run, and their
// results come after those of the files.
TEST(SarifOutputTest, ResultsCarryTheirBaselineStateAndAbsentObjectsAResult) {
    FileOutcome tree{
        "t.obj",
        std::nullopt,
        0,
        {WithPairs("new", 1), WithPairs("worse", 3), WithPairs("same", 2), WithPairs("better", 1)}};
    tree.objects[0].baseline = "new";
    tree.objects[1].baseline = "worse";
    tree.objects[2].baseline = "unchanged";
    tree.objects[3].baseline = "better";
    // The last field tells the two ways of being absent apart: false for an object that is still
    // checked and has no duplicates now, true for one that is no longer checked. The number is the
    // pairs it had in the baseline.
    const std::vector<AbsentObject> absent = {{"t.obj", "welded", 4, false},
                                              {"gone.obj", "old", 1, true}};
    const json results = json::parse(
        SarifLog({tree}, {"Tessarin", "1.0"}, kRoot, absent).text)["runs"][0]["results"];
    std::vector<std::string> states;
    for (const json& result : results) {
        states.push_back(result["baselineState"]);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"new", "updated", "unchanged", "updated", "absent",
                                                "absent"}));
    EXPECT_EQ(results[4]["message"]["text"],
              "welded: no duplicate edges now; 4 duplicate edge pairs in the baseline");
    EXPECT_EQ(results[5]["message"]["text"],
              "old: no longer checked; 1 duplicate edge pair in the baseline");
    // An absent object is not a finding of this run, so its result is marked as a pass.
    EXPECT_EQ(results[5]["kind"], "pass");
}

TEST(SarifOutputTest, AResultWithNoLocationListedGivesItsCountAlone) {
    FileOutcome seams = Seams();
    seams.objects[1].locations.clear();
    json log = json::parse(SarifLog({seams}, {"Tessarin", "1.0"}, kRoot).text);
    const json& duplicates = log["runs"][0]["results"][0];
    EXPECT_EQ(duplicates["message"]["text"],
              "seams.split: 2 duplicate edge pairs at threshold 0.001; 0 of 5 edges located");
    // An empty array, not an absent key, so a reader can go through the locations without testing
    // for them first. All 5 edges then count as unlisted.
    EXPECT_EQ(duplicates["locations"], json::array());
    EXPECT_EQ(duplicates["properties"]["unlistedEdges"], 5);
}

// An object left at its default values has no duplicates, no error and no cancel, so it gives no
// result. The results are still there as an empty array.
TEST(SarifOutputTest, ACleanRunHasNoResultAndSucceeds) {
    FileOutcome clean{"clean.obj", std::nullopt, 0, {ObjectOutcome()}};
    json log = json::parse(SarifLog({clean}, {"Tessarin", "1.0"}, kRoot).text);
    EXPECT_EQ(log["runs"][0]["results"], json::array());
    EXPECT_EQ(log["runs"][0]["invocations"][0]["executionSuccessful"], true);
}

} // namespace
