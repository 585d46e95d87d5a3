// The program's text for a person and its JSON for machines.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "json_output.h"
#include "text_output.h"

namespace {

using namespace tessarin_host;

TEST(TextOutputTest, EachPieceIsWholeLines) {
    EXPECT_EQ(ObjectHeading("examples/a.obj", L"a.top", 12), "examples/a.obj: a.top (12 edges)\n");
    EXPECT_EQ(ObjectHeading("b.off", L"b", 1), "b.off: b (1 edge)\n");
    // The last argument may be left out: then nothing is said of joined vertices, whereas a count
    // of 0 is still stated.
    EXPECT_EQ(ObjectHeading("c.stl", L"c", 9, 6), "c.stl: c (9 edges, 6 vertices joined)\n");
    EXPECT_EQ(ObjectHeading("d.glb", L"d.e", 3, 1), "d.glb: d.e (3 edges, 1 vertex joined)\n");
    EXPECT_EQ(ObjectHeading("f.stl", L"f", 3, 0), "f.stl: f (3 edges, 0 vertices joined)\n");
    EXPECT_EQ(SelectionText({}), "Selected edges: none\n");
    EXPECT_EQ(SelectionText({1, 7, 12}), "Selected edges: 1 7 12\n");
    EXPECT_EQ(LogLineText({8, L"Tessarin :: BuildEdgeList : a"}),
              "info: Tessarin :: BuildEdgeList : a\n");
    // A severity without a name is shown by its number, so the line is not lost.
    EXPECT_EQ(LogLineText({3, L"odd"}), "severity 3: odd\n");
    // The blank line of the box stays empty, without the four spaces of indent.
    EXPECT_EQ(MessageBoxText({0, L"Tessarin", L"one\n\nthree"}),
              "Message box \"Tessarin\":\n    one\n\n    three\n");
    EXPECT_EQ(FileProblemText("x.obj", 4, "what"), "x.obj: line 4: what\n");
    EXPECT_EQ(FileProblemText("x.obj", 0, "what"), "x.obj: what\n");
}

TEST(JsonOutputTest, ALineHoldsEveryFieldOfTheRun) {
    ObjectReport report;
    // The byte 0xFF can't occur in UTF-8, and the JSON library by default throws on such text when
    // writing. The file name must therefore have it replaced, and it comes out as U+FFFD.
    report.file = "dir/\xFFname.obj";
    report.object = L"top";
    report.fullName = L"name.top";
    report.edges = 8;
    report.readSeconds = 0.25;
    report.run.log = {{16, L"Tessarin_Execute called"}, {8, L"caf\u00e9"}};
    report.run.messageBox = standin::MessageBoxRecord{0, L"Tessarin", L"a\n\nb"};
    report.run.scripts = {L"SelectGeometryComponents \"name.top.edge[1,7]\""};
    report.run.selectedEdges = {1, 7};
    report.run.activeTool = L"EdgeSelTool";
    report.run.returnValue = XSI::CValue(true);
    report.run.seconds = 0.5;

    const std::string line = JsonLine(report);
    // One object makes one line: the line breaks in the message box text have to be escaped.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const nlohmann::json expected = nlohmann::json::parse(R"({
        "file": "dir/\ufffdname.obj", "object": "top", "fullName": "name.top", "edges": 8,
        "joinedVertices": 0,
        "log": [{"severity": 16, "text": "Tessarin_Execute called"},
                {"severity": 8, "text": "caf\u00e9"}],
        "messageBox": {"caption": "Tessarin", "text": "a\n\nb"},
        "scripts": ["SelectGeometryComponents \"name.top.edge[1,7]\""],
        "selectedEdges": [1, 7], "activeTool": "EdgeSelTool", "returnValue": true,
        "seconds": {"read": 0.25, "command": 0.5}})");
    // Parsed values are compared, so the order of the keys and the spacing don't matter.
    EXPECT_EQ(nlohmann::json::parse(line), expected);

    // A run without a message box and with an empty return value still writes both keys, as null.
    // `bare` is const, and looking up a key in a const object requires that the key exists.
    report.run.messageBox.reset();
    report.run.returnValue = XSI::CValue();
    const nlohmann::json bare = nlohmann::json::parse(JsonLine(report));
    EXPECT_TRUE(bare["messageBox"].is_null());
    EXPECT_TRUE(bare["returnValue"].is_null());

    report.joinedVertices = 12;
    EXPECT_EQ(nlohmann::json::parse(JsonLine(report))["joinedVertices"], 12);
}

} // namespace
