// Whole runs of the command through the loaded plug-in library, observed as
// a user of the host observes them.
#include <limits>

#include "helpers.h"
#include "xsi_application.h"
#include "xsi_value.h"

namespace {

using testing_meshes::Segment;
using testing_meshes::Segments;

using Lines = std::vector<std::pair<int, std::wstring>>;

const Segment kUnit{{0, 0, 0}, {1, 0, 0}};
// Only the x of its start differs from kUnit, by 0.01: too far for the default threshold of 0.001,
// near enough for 0.05.
const Segment kUnitNudged{{0.01, 0, 0}, {1, 0, 0}};
// Far from kUnit at both ends, so it can fill places in a list and shift edge indices without
// adding a match to kUnit.
const Segment kFar{{5, 5, 5}, {6, 6, 6}};

// The complete log of a run that stops before it looks at a mesh. It is compared as a whole, so an
// additional line fails the test as well.
const Lines kNoMeshLog = {{XSI::siVerboseMsg, L"Tessarin_Execute called"},
                          {XSI::siInfoMsg, L"Tessarin :: No Polygon Mesh Selected"}};

// Each test puts objects in the host's scene, selects them, runs the command and then reads what
// the host recorded. Log lines, message boxes and scripts pile up over several runs, so the
// helpers here fit a test that has made one run since the records were last emptied.
class CommandRunTest : public PluginTest {
protected:
    // Nothing of a run happened: no bar, box, tool or selection change.
    void ExpectNothingExamined() {
        EXPECT_EQ(LogLines(), kNoMeshLog);
        EXPECT_TRUE(JournalOf(L"ProgressBar.PutVisible").empty());
        EXPECT_TRUE(standin::MessageBoxes().empty());
        EXPECT_TRUE(standin::Scripts().empty());
        EXPECT_EQ(standin::ActiveTool(), L"");
    }
    // Expects exactly one message box and returns its text. A failed expectation does not end the
    // test, so the case of no box needs its own answer: back() on an empty list would be
    // undefined.
    std::wstring ReportText() {
        EXPECT_EQ(standin::MessageBoxes().size(), 1u);
        return standin::MessageBoxes().empty() ? L"" : standin::MessageBoxes().back().text;
    }
};

TEST_F(CommandRunTest, AnEmptySelectionExaminesNothing) {
    RunTessarin();
    ExpectNothingExamined();
}

TEST_F(CommandRunTest, AFirstItemThatIsNotAMeshExaminesNothing) {
    XSI::CRef light = standin::AddNull(L"light");
    // This mesh does hold a duplicate. If the command went on to the first usable item instead of
    // stopping at the light, a report would appear and the test would fail.
    XSI::CRef mesh = standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam());
    standin::SelectObjects({light, mesh});
    RunTessarin();
    ExpectNothingExamined();
    EXPECT_EQ(XSI::Application().GetSelection().GetCount(), 2);
}

TEST_F(CommandRunTest, OnlyTheFirstSelectedObjectIsExamined) {
    // The object without duplicates stands first on purpose: a run that also took in the second
    // would report the one pair of the seam.
    XSI::CRef clean = standin::AddPolygonMesh(L"clean", testing_meshes::Quad());
    XSI::CRef seam = standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam());
    standin::SelectObjects({clean, seam});
    RunTessarin();
    EXPECT_EQ(LogLines(), (Lines{{XSI::siVerboseMsg, L"Tessarin_Execute called"},
                                 {XSI::siInfoMsg, L"Tessarin :: BuildEdgeList : clean"}}));
    EXPECT_EQ(ReportText(), L"Checking object : clean\n\nNo duplicate edges found.");
}

TEST_F(CommandRunTest, TheReportNamesTheObjectAndHalfTheMatches) {
    struct ReportCase {
        const char* name;
        standin::MeshData mesh;
        const wchar_t* text;
    };
    // The scan counts a pair once from each side and the report shows half of that. Three
    // coincident edges match two others each, which makes 6 matches and 3 pairs; kFar between them
    // adds nothing.
    const ReportCase cases[] = {
        {"clean quad", testing_meshes::Quad(), L"Checking object : m\n\nNo duplicate edges found."},
        {"split seam, count 2", testing_meshes::SplitSeam(),
         L"Checking object : m\n\nFound : 1 duplicate edge[s]."},
        {"three coincident edges, count 6", Segments({kUnit, kFar, kUnit, kUnit}),
         L"Checking object : m\n\nFound : 3 duplicate edge[s]."},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins in a reset host, so the plug-in is loaded again before the command is
        // run. Without it the rest of the case would mean nothing, hence the ASSERT.
        standin::Reset();
        ASSERT_TRUE(LoadTessarin(TESSARIN_PLUGIN_PATH));
        standin::SelectObjects({standin::AddPolygonMesh(L"m", c.mesh)});
        RunTessarin();
        EXPECT_EQ(ReportText(), c.text);
        EXPECT_EQ(standin::MessageBoxes().back().caption, L"Tessarin");
        EXPECT_EQ(standin::MessageBoxes().back().style, 0);
    }
}

TEST_F(CommandRunTest, TheReportUsesTheShortNameNotTheFullName) {
    XSI::CRef model = standin::AddModel(L"chair");
    // The mesh sits under a model, which makes its full name chair.seat. The box shows the short
    // name, while the script needs the full one to address the object.
    standin::SelectObjects({standin::AddPolygonMesh(L"seat", testing_meshes::SplitSeam(), model)});
    RunTessarin();
    EXPECT_EQ(ReportText(), L"Checking object : seat\n\nFound : 1 duplicate edge[s].");
    EXPECT_EQ(standin::Scripts(),
              (std::vector<std::wstring>{L"SelectGeometryComponents \"chair.seat.edge[1,7]\""}));
}

TEST_F(CommandRunTest, TheThresholdComesFromTheArgumentOrTheDefault) {
    struct ThresholdCase {
        const char* name;
        XSI::CValueArray arguments;
        const wchar_t* text;
    };
    auto one = [](const XSI::CValue& value) {
        XSI::CValueArray arguments;
        arguments.Add(value);
        return arguments;
    };
    // A match needs a difference strictly below the threshold. The offset of 0.01 is therefore
    // found with 0.05, given as text or as a number, but neither with the default nor with 0.01
    // itself.
    const ThresholdCase cases[] = {
        {"default 0.001", XSI::CValueArray(), L"Checking object : m\n\nNo duplicate edges found."},
        {"text 0.05", one(XSI::CValue(L"0.05")),
         L"Checking object : m\n\nFound : 1 duplicate edge[s]."},
        {"number 0.05", one(XSI::CValue(0.05)),
         L"Checking object : m\n\nFound : 1 duplicate edge[s]."},
        {"text 0.01, exactly the offset", one(XSI::CValue(L"0.01")),
         L"Checking object : m\n\nNo duplicate edges found."},
    };
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(c.name);
        standin::Reset();
        ASSERT_TRUE(LoadTessarin(TESSARIN_PLUGIN_PATH));
        // The two edges are 0.01 apart in one coordinate, and 0.01 is not
        // exactly representable: the difference is just below it.
        standin::SelectObjects({standin::AddPolygonMesh(L"m", Segments({kUnit, kUnitNudged}))});
        RunTessarin(c.arguments);
        EXPECT_EQ(ReportText(), c.text);
    }
}

TEST_F(CommandRunTest, AThresholdThatIsNotANumberIsReportedAndNothingRuns) {
    // The field shown is what the log line must hold between its quotes: a text argument exactly
    // as given, with its spaces and capitals, and the numeric NaN as nan. A text that only begins
    // like a number, such as 1e-3x, is refused too.
    struct NotANumberCase {
        XSI::CValue threshold;
        const wchar_t* shown;
    };
    // NaN is a number to the host, but under it nothing could ever match.
    const NotANumberCase cases[] = {
        {XSI::CValue(L"abc"), L"abc"},
        {XSI::CValue(L""), L""},
        {XSI::CValue(L"0,5"), L"0,5"},
        {XSI::CValue(L"1e-3x"), L"1e-3x"},
        {XSI::CValue(L"nan"), L"nan"},
        {XSI::CValue(L" NaN"), L" NaN"},
        {XSI::CValue(L"-nan"), L"-nan"},
        {XSI::CValue(std::numeric_limits<double>::quiet_NaN()), L"nan"},
    };
    for (const NotANumberCase& c : cases) {
        // PrintToString puts the text in quotes, which keeps the empty one and the leading space
        // visible in a failure message.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.shown)));
        standin::Reset();
        // The check below that no bar was shown looks for missing journal entries. With recording
        // off it would pass whatever the run did.
        standin::RecordJournal(true);
        ASSERT_TRUE(LoadTessarin(TESSARIN_PLUGIN_PATH));
        standin::SelectObjects({standin::AddPolygonMesh(L"m", testing_meshes::SplitSeam())});
        XSI::CValueArray arguments;
        arguments.Add(c.threshold);
        RunTessarin(arguments);
        EXPECT_EQ(LogLines(),
                  (Lines{{XSI::siVerboseMsg, L"Tessarin_Execute called"},
                         {XSI::siErrorMsg, L"Tessarin :: Threshold is not a number: \"" +
                                               std::wstring(c.shown) + L"\""}}));
        EXPECT_TRUE(standin::MessageBoxes().empty());
        EXPECT_TRUE(JournalOf(L"ProgressBar.PutVisible").empty());
    }
}

// Any finite difference lies below infinity, so even edges with no end in common match. The count
// is 8 x 7 = 56, and the report halves it.
TEST_F(CommandRunTest, AnInfiniteThresholdIsANumberUnderWhichEveryFiniteEdgeMatches) {
    standin::SelectObjects({standin::AddPolygonMesh(L"m", testing_meshes::SplitSeam())});
    RunTessarin(L"inf");
    // 8 edges, each matching the 7 others.
    EXPECT_EQ(ReportText(), L"Checking object : m\n\nFound : 28 duplicate edge[s].");
}

TEST_F(CommandRunTest, TheRunPreparesShowsAndHidesTheBarAroundTheReport) {
    standin::SelectObjects({standin::AddPolygonMesh(L"m", testing_meshes::SplitSeam())});
    RunTessarin();
    std::vector<std::wstring> shown;
    for (const std::wstring& entry : standin::Journal()) {
        // Searching backwards from position 0 can only find the text at the very start, so each of
        // these conditions is a prefix test.
        if (entry.rfind(L"ProgressBar.Put", 0) == 0 || entry.rfind(L"UIToolkit.MsgBox", 0) == 0 ||
            entry.rfind(L"Application.", 0) == 0) {
            shown.push_back(entry);
        }
    }
    // The first five entries prepare the bar with fixed values. The last two come from the scan,
    // which replaces the maximum with the 8 edges of the two quads and sets the value back to 0.
    const std::vector<std::wstring> expected = {
        L"ProgressBar.PutMaximum 50000",
        L"ProgressBar.PutValue 1",
        L"ProgressBar.PutStep 1",
        L"ProgressBar.PutVisible true",
        L"ProgressBar.PutCaption www.ostmere.com Tessarin ",
        L"ProgressBar.PutMaximum 8",
        L"ProgressBar.PutValue 0",
    };
    // Only the beginning and the end of the list are compared, which leaves the entries made
    // during the scan free. The length is asserted first because begin() + 7 and end() - 4 would
    // be out of range on a shorter list.
    ASSERT_GE(shown.size(), expected.size());
    EXPECT_EQ(std::vector<std::wstring>(shown.begin(), shown.begin() + 7), expected);
    // The selection tool is activated before the script selects the edges, and the bar is hidden
    // only after the box has been closed.
    const std::vector<std::wstring> ending = {
        L"Application.ExecuteCommand ActivateEdgeSelTool",
        L"Application.ExecuteScriptCode VBScript",
        L"UIToolkit.MsgBox Tessarin",
        L"ProgressBar.PutVisible false",
    };
    EXPECT_EQ(std::vector<std::wstring>(shown.end() - 4, shown.end()), ending);
    EXPECT_FALSE(standin::ProgressBar().visible);
    // The scan adds one for each outer record, so a complete walk ends at the number of edges.
    EXPECT_EQ(standin::ProgressBar().value, 8);
}

TEST_F(CommandRunTest, TheDuplicateEdgesAreSelectedWithOneScript) {
    struct SelectionCase {
        const char* name;
        std::vector<Segment> segments;
        std::vector<std::wstring> scripts;
        std::vector<int> selected;
    };
    // An index enters the script once for each match of its edge, in the order of the outer
    // records. Where edges 2, 5 and 9 coincide, each matches two others and is written twice, yet
    // the host selects it once. Several of the other segments there share the end (8, 8, 8), which
    // shows that one equal end is not enough.
    const SelectionCase cases[] = {
        {"no duplicates, no script", {kUnit, kFar}, {}, {}},
        {"index 0 as a single digit",
         {kUnit, kFar, kFar, kUnit},
         {L"SelectGeometryComponents \"m.edge[0,1,2,3]\""},
         {0, 1, 2, 3}},
        {"repeats stay in the script",
         {{{4, 4, 4}, {0, 0, 0}},
          kFar,
          kUnit,
          {{9, 9, 9}, {8, 8, 8}},
          {{7, 7, 7}, {8, 8, 8}},
          kUnit,
          {{1, 9, 9}, {8, 8, 8}},
          {{2, 7, 7}, {8, 8, 8}},
          {{3, 7, 7}, {8, 8, 8}},
          kUnit},
         {L"SelectGeometryComponents \"m.edge[2,2,5,5,9,9]\""},
         {2, 5, 9}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        standin::Reset();
        ASSERT_TRUE(LoadTessarin(TESSARIN_PLUGIN_PATH));
        XSI::CRef object = standin::AddPolygonMesh(L"m", Segments(c.segments));
        standin::SelectObjects({object});
        RunTessarin();
        // The tool is switched in every case, including the one without duplicates, where no
        // script follows.
        EXPECT_EQ(standin::ActiveTool(), L"EdgeSelTool");
        EXPECT_EQ(standin::Scripts(), c.scripts);
        EXPECT_EQ(standin::SelectedEdges(), c.selected);
    }
}

// Inside a VBScript string a doubled quote stands for one quote character. Written singly, the
// first quote of this name would end the string, and the host would take DeleteAll as a statement
// of its own.
TEST_F(CommandRunTest, QuoteInObjectNameCannotEndTheScript) {
    XSI::CRef sneaky =
        standin::AddPolygonMesh(L"a\" : DeleteAll : \"", testing_meshes::SplitSeam());
    standin::SelectObjects({sneaky});
    RunTessarin();
    EXPECT_EQ(standin::Scripts(),
              (std::vector<std::wstring>{
                  L"SelectGeometryComponents \"a\"\" : DeleteAll : \"\".edge[1,7]\""}));
    EXPECT_EQ(standin::SelectedEdges(), (std::vector<int>{1, 7}));
    // The host has turned the doubled quotes back into single ones and found the object under its
    // real name.
    EXPECT_EQ(XSI::SIObject(standin::EdgeSelectionObject()).GetName(), L"a\" : DeleteAll : \"");
    for (const standin::LogLine& line : standin::Log()) {
        EXPECT_NE(line.severity, XSI::siErrorMsg) << testing::PrintToString(line.text);
    }
}

TEST_F(CommandRunTest, ACancelledScanStillSelectsAndReportsWhatItFound) {
    // Three coincident edges; cancel after the first outer record.
    standin::SelectObjects({standin::AddPolygonMesh(L"m", Segments({kUnit, kUnit, kUnit}))});
    // The first poll answers false, so edge 0 is compared with the whole list and matches edges 1
    // and 2, which writes its index twice. The second poll ends the scan with a count of 2,
    // reported as 1.
    standin::PressCancelAfterPolls(1);
    RunTessarin();
    EXPECT_EQ(standin::Scripts(),
              (std::vector<std::wstring>{L"SelectGeometryComponents \"m.edge[0,0]\""}));
    EXPECT_EQ(ReportText(), L"Checking object : m\n\nFound : 1 duplicate edge[s].");
    EXPECT_FALSE(standin::ProgressBar().visible);
}

// The seam comes again after the larger result of the triple, so indices or matches left over from
// an earlier run would show in the third report or script.
TEST_F(CommandRunTest, TwoRunsInARowEachReportTheirOwnObject) {
    XSI::CRef seam = standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam());
    XSI::CRef triple = standin::AddPolygonMesh(L"triple", Segments({kUnit, kUnit, kUnit}));
    standin::SelectObjects({seam});
    RunTessarin();
    standin::SelectObjects({triple});
    RunTessarin();
    standin::SelectObjects({seam});
    RunTessarin();
    // Three boxes are on record by now, so ReportText, which expects a single one, cannot be used
    // here.
    std::vector<std::wstring> texts;
    for (const auto& box : standin::MessageBoxes()) {
        texts.push_back(box.text);
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{
                         L"Checking object : seam\n\nFound : 1 duplicate edge[s].",
                         L"Checking object : triple\n\nFound : 3 duplicate edge[s].",
                         L"Checking object : seam\n\nFound : 1 duplicate edge[s]."}));
    EXPECT_EQ(standin::Scripts(),
              (std::vector<std::wstring>{L"SelectGeometryComponents \"seam.edge[1,7]\"",
                                         L"SelectGeometryComponents \"triple.edge[0,0,1,1,2,2]\"",
                                         L"SelectGeometryComponents \"seam.edge[1,7]\""}));
}

TEST_F(CommandRunTest, TheMenuItemRunsTheCommand) {
    standin::SelectObjects({standin::AddPolygonMesh(L"m", testing_meshes::SplitSeam())});
    // Goes in by the menu and item names instead of calling the command, and must end in the same
    // report.
    standin::RunMenuItem(L"Tessarin_Menu", L"Tessarin");
    EXPECT_EQ(ReportText(), L"Checking object : m\n\nFound : 1 duplicate edge[s].");
}

TEST_F(CommandRunTest, ScriptsRunTheCommandThroughTheHost) {
    standin::SelectObjects({standin::AddPolygonMesh(L"m", testing_meshes::SplitSeam())});
    XSI::CValue returned;
    XSI::CValueArray arguments;
    // Even 0.5 finds just the one pair: apart from the doubled border, any two edges of these unit
    // quads differ by at least 1 in some coordinate.
    arguments.Add(XSI::CValue(L"0.5"));
    EXPECT_EQ(XSI::Application().ExecuteCommand(L"Tessarin", arguments, returned),
              XSI::CStatus::OK);
    EXPECT_EQ(static_cast<double>(returned), 1.0);
    EXPECT_EQ(ReportText(), L"Checking object : m\n\nFound : 1 duplicate edge[s].");
}

TEST_F(CommandRunTest, NothingEverEscapesThePlugin) {
    // Memory runs out at one allocation after another: every call still
    // returns true (RunTessarin), hides the bar, and ends in the report or
    // in the plug-in's own error line, never in the host's.
    // A run leaves its edges selected: the object is selected anew each time.
    XSI::CRef object = standin::AddPolygonMesh(L"m", testing_meshes::SplitSeam());
    for (long long failAfter = 0; failAfter < 400; failAfter += 7) {
        SCOPED_TRACE(failAfter);
        // Empties the log and the boxes of the previous round but keeps the scene and the loaded
        // plug-in, so the single box counted below belongs to this round.
        standin::ClearRecords();
        standin::SelectObjects({object});
        // Armed last, directly before the run, so that allocations made while setting up the round
        // do not use up the count.
        standin::FailAllocationAfter(failAfter);
        RunTessarin();
        const std::vector<standin::LogLine>& log = standin::Log();
        // Either ending is accepted, because it depends on failAfter whether memory runs out
        // before the box is shown or not at all. A round with neither means that the run ended
        // silently.
        bool reported = standin::MessageBoxes().size() == 1;
        bool failureLogged = !log.empty() && log.back().severity == XSI::siErrorMsg &&
                             log.back().text.rfind(L"Tessarin :: ", 0) == 0;
        EXPECT_TRUE(reported || failureLogged) << testing::PrintToString(LogLines());
        EXPECT_FALSE(standin::ProgressBar().visible);
        for (const standin::LogLine& line : log) {
            EXPECT_EQ(line.text.find(L"escape"), std::wstring::npos);
        }
    }
}

} // namespace

TEST_F(CommandRunTest, AFailureTextThatIsNotAsciiReachesTheLogAsWritten) {
    // The report's toolkit throws, with a text in UTF-8: it was widened
    // byte by byte, each byte of "ä" its own character.
    standin::SelectObjects({standin::AddPolygonMesh(L"m", testing_meshes::SplitSeam())});
    // The text mixes characters of two, three and four bytes in UTF-8, so a conversion that
    // handles only the shorter forms fails as well.
    standin::FailToolkitCalls("Die Oberfläche ist zu ✓ 𝄞");
    RunTessarin();
    standin::FailToolkitCalls("");
    // Asserted rather than expected, since the next lines call back() on the log.
    ASSERT_FALSE(standin::Log().empty());
    EXPECT_EQ(standin::Log().back().severity, XSI::siErrorMsg);
    EXPECT_EQ(standin::Log().back().text,
              L"Tessarin :: The run was stopped: Die Oberfläche ist zu ✓ 𝄞");
    // The box is normally shown before the bar is hidden, so a throw from the toolkit skips the
    // usual way there. The bar has to disappear on the failure path too.
    EXPECT_FALSE(standin::ProgressBar().visible);
}
