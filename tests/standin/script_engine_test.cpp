// The host's script engine: the selection statement it runs, and the
// errors for everything else.
#include "helpers.h"
#include "xsi_application.h"

namespace {

class ScriptEngineTest : public HostTest {
protected:
    void SetUp() override {
        // Called by hand, because this override replaces the base step and the scene below is
        // built on top of it.
        HostTest::SetUp();
        // Four edges; a model and an object whose names need care.
        quad = standin::AddPolygonMesh(L"quad", testing_meshes::Quad());
        // The seat goes under this model, so its full name is "chair.seat" and a script has to
        // name it with the dot.
        XSI::CRef model = standin::AddModel(L"chair");
        standin::AddPolygonMesh(L"seat", testing_meshes::Quad(), model);
        standin::AddPolygonMesh(L"say \"hi\"", testing_meshes::Quad());
        // This name itself looks like an edge list. It makes the statement "quad.edge[0].edge[3]"
        // ambiguous unless the last ".edge[" is taken as the start of the list.
        standin::AddPolygonMesh(L"quad.edge[0]", testing_meshes::Quad());
        standin::AddNull(L"light");
    }
    XSI::CRef quad;
};

TEST_F(ScriptEngineTest, TheSelectionStatementSelectsThoseEdges) {
    // The edges are what SelectedEdges returns, in rising order and without repeats: a script that
    // asks for 3,1,3,3 gives 1 and 3.
    struct GoodCase {
        const wchar_t* script;
        const wchar_t* object;
        std::vector<int> edges;
    };
    // The statement's name is matched without regard to case and blanks around the parts are
    // skipped. Two quotes in a row inside the string stand for one, so the script's doubled quotes
    // name the object say "hi".
    const GoodCase cases[] = {
        {L"SelectGeometryComponents \"quad.edge[1,3]\"", L"quad", {1, 3}},
        {L"SelectGeometryComponents \"quad.edge[3,1,3,3]\"", L"quad", {1, 3}},
        {L"  selectgeometrycomponents   \"quad.edge[0]\"  ", L"quad", {0}},
        {L"SelectGeometryComponents \"chair.seat.edge[2]\"", L"chair.seat", {2}},
        {L"SelectGeometryComponents \"say \"\"hi\"\".edge[0,1]\"", L"say \"hi\"", {0, 1}},
        {L"SelectGeometryComponents \"quad.edge[0].edge[3]\"", L"quad.edge[0]", {3}},
        // More digits than any index has, read all the same.
        {L"SelectGeometryComponents \"quad.edge[00000000000000000003,0001]\"", L"quad", {1, 3}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.script)));
        // Puts the selection back to the whole object, so the edges left by the case before cannot
        // make this one pass.
        standin::SelectObjects({quad});
        XSI::CScriptErrorDescriptor error =
            XSI::Application().ExecuteScriptCode(c.script, L"VBScript");
        EXPECT_EQ(error.GetStatus(), XSI::CStatus::OK);
        EXPECT_EQ(XSI::SIObject(standin::EdgeSelectionObject()).GetFullName(), c.object);
        EXPECT_EQ(standin::SelectedEdges(), c.edges);
        // The script is recorded exactly as it was sent, with its blanks and its own spelling.
        EXPECT_EQ(standin::Scripts().back(), c.script);
        // The edges replace the selected object and count as one selected item, however many
        // indices the script listed.
        EXPECT_EQ(XSI::Application().GetSelection().GetCount(), 1);
        EXPECT_EQ(XSI::SIObject(XSI::Application().GetSelection()[0]).GetType(), L"edge");
    }
    EXPECT_TRUE(standin::Log().empty());
}

TEST_F(ScriptEngineTest, AnythingElseIsAScriptErrorThatLeavesTheSelectionAlone) {
    // The error is a fragment to be found in the description, not the full text, so a case may
    // leave out the part around it.
    struct BadCase {
        const wchar_t* script;
        const wchar_t* language;
        const wchar_t* error;
    };
    // Positions count from 1. In the second script the statement and its blank take 25 characters
    // and the quoted list 14, so the colon after the next blank is at 41. In "quad.edge[1,]" the
    // bracket that stands where a digit is needed is at 13. Indices are judged from left to right,
    // so "9,x" reports the missing edge 9 before it reaches the x.
    const BadCase cases[] = {
        {L"DeleteAll", L"VBScript", L"unknown statement \"DeleteAll\""},
        {L"SelectGeometryComponents \"quad.edge[1]\" : DeleteAll", L"VBScript",
         L"expected the end of the statement at position 41"},
        {L"SelectGeometryComponents \"quad.edge[1]\"\nDeleteAll", L"VBScript",
         L"expected the end of the statement"},
        {L"SelectGeometryComponents \"quad.edge[1]", L"VBScript", L"unterminated string literal"},
        {L"SelectGeometryComponents quad.edge[1]", L"VBScript", L"expects one string argument"},
        {L"SelectGeometryComponents \"quad.edge[4]\"", L"VBScript",
         L"edge 4 of \"quad\" does not exist (it has 4 edges)"},
        {L"SelectGeometryComponents \"quad.edge[99999999999999999999999]\"", L"VBScript",
         L"does not exist"},
        {L"SelectGeometryComponents \"quad.edge[-1]\"", L"VBScript", L"bad edge index"},
        {L"SelectGeometryComponents \"quad.edge[]\"", L"VBScript", L"bad edge index"},
        {L"SelectGeometryComponents \"quad.edge[1,,2]\"", L"VBScript", L"bad edge index"},
        {L"SelectGeometryComponents \"quad.edge[1, 2]\"", L"VBScript", L"bad edge index"},
        {L"SelectGeometryComponents \"quad.edge[1,]\"", L"VBScript",
         L"bad edge index at position 13 of \"quad.edge[1,]\""},
        {L"SelectGeometryComponents \"quad.edge[,1]\"", L"VBScript",
         L"bad edge index at position 11 of \"quad.edge[,1]\""},
        // The first index that is wrong is named, wherever the others are.
        {L"SelectGeometryComponents \"quad.edge[3,4,1,5]\"", L"VBScript",
         L"edge 4 of \"quad\" does not exist"},
        {L"SelectGeometryComponents \"quad.edge[9,x]\"", L"VBScript",
         L"edge 9 of \"quad\" does not exist"},
        {L"SelectGeometryComponents \"quad.edge[2147483648]\"", L"VBScript",
         L"edge 2147483648 of \"quad\" does not exist"},
        {L"SelectGeometryComponents \"cube.edge[1]\"", L"VBScript", L"no object named \"cube\""},
        {L"SelectGeometryComponents \"light.edge[0]\"", L"VBScript", L"\"light\" has no edges"},
        {L"SelectGeometryComponents \"quad\"", L"VBScript", L"not an edge list"},
        {L"SelectGeometryComponents \"quad.edge[1]\"", L"JScript",
         L"no script engine for the language \"JScript\""},
        {L"", L"VBScript", L"unknown statement"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.script)));
        // Clears the log and the script list, so the counts of one below belong to this case
        // alone. It also drops the scene made in SetUp, which is why the quad and the light are
        // added again.
        standin::Reset();
        standin::RecordJournal(true);
        XSI::CRef object = standin::AddPolygonMesh(L"quad", testing_meshes::Quad());
        standin::AddNull(L"light");
        standin::SelectObjects({object});
        XSI::CScriptErrorDescriptor error =
            XSI::Application().ExecuteScriptCode(c.script, c.language);
        EXPECT_EQ(error.GetStatus(), XSI::CStatus::Fail);
        std::wstring description = error.GetDescription().GetWideString();
        EXPECT_NE(description.find(c.error), std::wstring::npos)
            << testing::PrintToString(description);
        ASSERT_EQ(standin::Log().size(), 1u);
        EXPECT_EQ(standin::Log()[0].severity, XSI::siErrorMsg);
        // The caller and the log get the same text, so a user who sees only the log is told as
        // much as the code that ran the script.
        EXPECT_EQ(standin::Log()[0].text, description);
        // A script that fails is recorded too, even one in a language the host has no engine for.
        EXPECT_EQ(standin::Scripts(), (std::vector<std::wstring>{c.script}));
        EXPECT_EQ(XSI::Application().GetSelection().GetCount(), 1);
        EXPECT_EQ(XSI::SIObject(XSI::Application().GetSelection()[0]).GetName(), L"quad");
        // A list that is partly right selects nothing: in "3,4,1,5" edge 3 exists, but the failure
        // at 4 must come before the selection is touched.
        EXPECT_TRUE(standin::SelectedEdges().empty());
    }
}

// Read as digits, U+00B9 would name edge 0xB9 - '0' = 137 of the fan's 140.
TEST_F(ScriptEngineTest, DigitsBeyondAsciiAreNoEdgeIndex) {
    standin::AddPolygonMesh(L"fan", testing_meshes::Fan(70));
    // Superscript one and two, anArabic-Indic three and a fullwidth one: characters that a wide
    // digit test may accept. U+00B2 would give 178 - 48 = 130, which is also an edge of the fan.
    const wchar_t* const digits[] = {L"\u00b9", L"\u00b2", L"\u0663", L"\uff11"};
    for (const wchar_t* digit : digits) {
        std::wstring script =
            L"SelectGeometryComponents \"fan.edge[" + std::wstring(digit) + L"]\"";
        SCOPED_TRACE(testing::PrintToString(script));
        XSI::CScriptErrorDescriptor error =
            XSI::Application().ExecuteScriptCode(script.c_str(), L"VBScript");
        EXPECT_EQ(error.GetStatus(), XSI::CStatus::Fail);
        // The complaint has to be about the form of the index. An error about an edge that does
        // not exist would mean the character had been read as a number.
        EXPECT_NE(std::wstring(error.GetDescription().GetWideString()).find(L"bad edge index"),
                  std::wstring::npos);
        EXPECT_TRUE(standin::SelectedEdges().empty());
    }
}

TEST_F(ScriptEngineTest, UnknownCommandsAreLoggedErrors) {
    XSI::CValue returned;
    EXPECT_NE(XSI::Application().ExecuteCommand(L"FreezeAll", XSI::CValueArray(), returned),
              XSI::CStatus::OK);
    ASSERT_EQ(standin::Log().size(), 1u);
    EXPECT_EQ(standin::Log()[0].severity, XSI::siErrorMsg);
    EXPECT_EQ(standin::Log()[0].text, L"Unknown command: FreezeAll");
    // A known command run right after the failure succeeds and sets the tool, so an unknown name
    // leaves the host usable.
    EXPECT_EQ(
        XSI::Application().ExecuteCommand(L"ActivateEdgeSelTool", XSI::CValueArray(), returned),
        XSI::CStatus::OK);
    EXPECT_EQ(standin::ActiveTool(), L"EdgeSelTool");
}

} // namespace
