// The closing account of a run: what it counts, its line and its JSON, and
// a file's outcome as a job sends it back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "file_outcome.h"
#include "run_summary.h"

namespace {

using namespace tessarin_host;

// Builds an object's outcome from the figures that the summary counts. An empty error means that
// the run was not stopped.
ObjectOutcome Object(long long pairs, long long edges, bool cancelled = false,
                     std::string error = "") {
    ObjectOutcome object;
    object.fullName = "o";
    object.duplicatePairs = pairs;
    object.duplicateEdges = edges;
    object.cancelled = cancelled;
    object.error = std::move(error);
    return object;
}

TEST(RunSummaryTest, ItCountsFilesObjectsAndFindings) {
    RunSummary summary;
    summary.Add({"clean.obj", std::nullopt, 0, {Object(0, 0), Object(0, 0)}});
    summary.Add({"seams.obj", std::nullopt, 0, {Object(2, 4), Object(1, 2, true)}});
    // A file with a problem counts as failed and not as checked, and brings no objects.
    summary.Add({"bad.obj", "cannot open the file", 0, {}});
    summary.Add({"full.obj", std::nullopt, 0, {Object(0, 0, false, "too many")}});
    // Set by hand, as are the seconds: the outcomes added above do not carry them.
    summary.filesSkipped = 3;
    summary.seconds = 0.8449;
    // Three files were read, with 2 + 2 + 1 objects. The pairs are 2 + 1 = 3, in two objects, both
    // of seams.obj. A cancelled run and one stopped by an error are counted apart, and their
    // objects still count. The seconds are cut to two decimals here and kept whole in the JSON.
    EXPECT_EQ(SummaryLine(summary),
              "3 files checked, 5 objects, 2 with duplicate edges, 3 duplicate pairs, 1 file "
              "failed, 3 files skipped, 1 run cancelled, 1 run stopped, 0.84 seconds");
    summary.filesNotChecked = 2;
    EXPECT_EQ(nlohmann::json::parse(SummaryJson(summary)),
              nlohmann::json::parse(R"({"filesChecked":3,"objects":5,"objectsWithDuplicates":2,
                  "duplicatePairs":3,"filesFailed":1,"filesSkipped":3,"runsCancelled":1,
                  "runsStopped":1,"filesNotChecked":2,"sarifResultsOmitted":0,"seconds":0.8449})"));
    // What a shard's summary says comes back, to be added up.
    EXPECT_EQ(SummaryJson(SummaryOfJson(SummaryJson(summary))), SummaryJson(summary));
    // The JSON compared above has no "baseline" key; this flag is what adds it, with the counts
    // that are 0 as well.
    summary.withBaseline = true;
    summary.baselineWorse = 2;
    summary.baselineAbsent = 1;
    EXPECT_EQ(nlohmann::json::parse(SummaryJson(summary))["baseline"],
              nlohmann::json::parse(R"({"new":0,"worse":2,"unchanged":0,"better":0,"absent":1})"));
    // The baseline's counts have to survive the way to JSON and back too, or they would be lost
    // when the summaries of shards are added up.
    EXPECT_EQ(SummaryJson(SummaryOfJson(SummaryJson(summary))), SummaryJson(summary));
}

ObjectOutcome WithFindings(std::vector<std::pair<std::string, long long>> counts) {
    ObjectOutcome object = Object(0, 0);
    for (const auto& [name, count] : counts) {
        // The third member, left empty here, plays no part in the counts tested below.
        object.findings.push_back({name, count, {}});
    }
    return object;
}

TEST(RunSummaryTest, ItCountsTheObjectsWithEachFindingChecked) {
    RunSummary summary;
    // Tells the summary which findings were checked. It, and not the objects added, decides which
    // keys the JSON holds.
    summary.meshChecks = kAllMeshFindings;
    const auto all = [](long long reversed, long long doubled, long long unwelded, long long zero) {
        return WithFindings({{"reversed-copies", reversed},
                             {"doubled-faces", doubled},
                             {"unwelded-vertices", unwelded},
                             {"zero-length-edges", zero}});
    };
    summary.Add({"a.obj", std::nullopt, 0, {all(2, 0, 3, 0), all(0, 0, 1, 0)}});
    // The second object has a duplicate pair and no findings, so it adds to the objects and the
    // pairs alone.
    summary.Add({"b.obj", std::nullopt, 0, {all(0, 1, 0, 0), Object(1, 2)}});
    // Doubled faces and zero-length edges in no object but one: only what
    // some object has is on the line, every finding checked in the JSON.
    EXPECT_EQ(SummaryLine(summary),
              "2 files checked, 4 objects, 1 with duplicate edges, 1 duplicate pair, 1 with "
              "reversed copies, 2 reversed copies, 1 with doubled faces, 1 doubled face pair, 2 "
              "with unwelded vertices, 4 unwelded vertex groups, 0 files failed, 0 files skipped, "
              "0.00 seconds");
    const nlohmann::json json = nlohmann::json::parse(SummaryJson(summary));
    EXPECT_EQ(json["findings"], nlohmann::json::parse(R"({
        "reversed-copies": {"objects": 1, "count": 2},
        "doubled-faces": {"objects": 1, "count": 1},
        "unwelded-vertices": {"objects": 2, "count": 4},
        "zero-length-edges": {"objects": 0, "count": 0}})"));
    const RunSummary back = SummaryOfJson(SummaryJson(summary));
    EXPECT_EQ(SummaryJson(back), SummaryJson(summary));
    // Shards add up, finding by finding.
    RunSummary merged;
    // The same summary is added twice to an empty one, so both figures double: 2 objects with 4
    // groups become 4 with 8.
    AddSummary(merged, back);
    AddSummary(merged, back);
    EXPECT_EQ(nlohmann::json::parse(SummaryJson(merged))["findings"]["unwelded-vertices"],
              nlohmann::json::parse(R"({"objects": 4, "count": 8})"));
    // A finding by a name that is not known is refused rather than dropped, which would make the
    // added counts too low. The other fields are complete, so that the name is the one thing
    // wrong.
    EXPECT_THROW(SummaryOfJson(R"({"filesChecked":0,"objects":0,"objectsWithDuplicates":0,
        "duplicatePairs":0,"filesFailed":0,"filesSkipped":0,"runsCancelled":0,"runsStopped":0,
        "filesNotChecked":0,"sarifResultsOmitted":0,"seconds":0,
        "findings":{"holes":{"objects":1,"count":1}}})"),
                 std::invalid_argument);
}

TEST(RunSummaryTest, OnlyTheFindingsCheckedAreCounted) {
    // --checks doubled-faces: the objects carry that finding alone.
    RunSummary some;
    some.meshChecks = kDoubledFaces;
    // The count is 0, yet the finding has its entry: in the JSON, 0 tells "checked and not found"
    // from "not checked", which has no entry.
    some.Add({"a.obj", std::nullopt, 0, {WithFindings({{"doubled-faces", 0}})}});
    EXPECT_EQ(nlohmann::json::parse(SummaryJson(some))["findings"],
              nlohmann::json::parse(R"({"doubled-faces": {"objects": 0, "count": 0}})"));
    // --checks duplicate-edges: the summary is as it was before findings.
    RunSummary none;
    // Without meshChecks set, the "findings" key is left out altogether, and has to stay left out
    // after the way back.
    none.Add({"a.obj", std::nullopt, 0, {Object(1, 2)}});
    EXPECT_FALSE(nlohmann::json::parse(SummaryJson(none)).contains("findings"));
    EXPECT_EQ(SummaryJson(SummaryOfJson(SummaryJson(none))), SummaryJson(none));
}

TEST(RunSummaryTest, OnesAreSingularAndNothingIsZero) {
    RunSummary one;
    one.Add({"a.obj", std::nullopt, 0, {Object(1, 2)}});
    EXPECT_EQ(SummaryLine(one), "1 file checked, 1 object, 1 with duplicate edges, 1 duplicate "
                                "pair, 0 files failed, 0 files skipped, 0.00 seconds");
    // Counts of failed and skipped files stay on the line at 0; cancelled and stopped runs are
    // named only when there are some.
    EXPECT_EQ(SummaryLine(RunSummary()),
              "0 files checked, 0 objects, 0 with duplicate edges, 0 duplicate pairs, 0 files "
              "failed, 0 files skipped, 0.00 seconds");
}

TEST(RunSummaryTest, TheDuplicatePairsAreThoseTheReportCounts) {
    struct ReportCase {
        const wchar_t* text;
        // Unset means that the text is no report that can be understood, which must not be taken
        // for a report of 0 pairs.
        std::optional<long long> pairs;
    };
    const ReportCase cases[] = {
        {L"Checking object : a\n\nFound : 3 duplicate edge[s].", 3},
        {L"Checking object : a\n\nFound : 2097152 duplicate edge[s].", 2097152},
        {L"Checking object : a\n\nNo duplicate edges found.", 0},
        // As a baseline written by hand may hold them.
        {L"Found : 3 duplicate edge[s].", 3},
        {L"No duplicate edges found.", 0},
        {L"Checking object : a\n\nFound :  duplicate edge[s].", std::nullopt},
        {L"Checking object : a\n\nFound : 3 duplicates", std::nullopt},
        {L"", std::nullopt},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // The count is taken from the "Found" line whether or not the heading stands before it.
        // Without a number, or with other words after it, the text is refused as a whole.
        EXPECT_EQ(ReportedDuplicatePairs(c.text), c.pairs);
    }
}

TEST(FileOutcomeTest, AnOutcomeComesBackAsItWasSent) {
    FileOutcome outcome{"dir/ä b.obj", std::nullopt, 0, {Object(2, 4, true, "stopped")}};
    outcome.objects[0].threshold = "1e-05";
    outcome.objects[0].edges = 14;
    outcome.objects[0].locations = {{1, {2, 3}, 7}, {4, {5, 6}, 8}};
    // The quotes inside the problem have to be escaped on the way and come back plain.
    FileOutcome failed{"bad.off", "line 3: \"x\" is not a number", 3, {}};
    // Sent as text, a name that is not UTF-8 came back with U+FFFD.
    FileOutcome latin1{"caf\xE9.obj", std::nullopt, 0, {}};
    for (const FileOutcome& sent : {outcome, failed, latin1}) {
        FileOutcome back = FileOutcomeOfJson(FileOutcomeJson(sent));
        EXPECT_EQ(FileOutcomeJson(back), FileOutcomeJson(sent));
        // Compared directly as well, since a name spoilt while being sent could give the same JSON
        // both times. For the last file the 0xE9 byte itself has to return.
        EXPECT_EQ(back.file, sent.file);
        EXPECT_EQ(back.problem, sent.problem);
    }
    // JSON with a field of the wrong type and text that is no JSON at all end in the same
    // exception, so a caller has one to catch.
    EXPECT_THROW(FileOutcomeOfJson("{\"file\":1}"), std::invalid_argument);
    EXPECT_THROW(FileOutcomeOfJson("not json"), std::invalid_argument);
}

} // namespace
