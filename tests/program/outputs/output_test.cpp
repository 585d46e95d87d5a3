// The program's text for a person, its JSON for machines, and the checked
// output that every report goes through.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <sstream>

#include "checked_output.h"
#include "json_output.h"
#include "text_report.h"

namespace {

using namespace tessarin_host;
namespace fs = std::filesystem;

TEST(TextOutputTest, EachPieceIsWholeLines) {
    EXPECT_EQ(ObjectHeading("examples/a.obj", L"a.top", 12), "examples/a.obj: a.top (12 edges)\n");
    EXPECT_EQ(ObjectHeading("b.off", L"b", 1), "b.off: b (1 edge)\n");
    EXPECT_EQ(ObjectHeading("c.stl", L"c", 9, 6), "c.stl: c (9 edges, 6 vertices joined)\n");
    EXPECT_EQ(ObjectHeading("d.glb", L"d.e", 3, 1), "d.glb: d.e (3 edges, 1 vertex joined)\n");
    // A count of 0 that is given is shown, while a count left out, as in the first heading, adds
    // no words: "nothing joined" and "no joining done" stay apart.
    EXPECT_EQ(ObjectHeading("f.stl", L"f", 3, 0), "f.stl: f (3 edges, 0 vertices joined)\n");
    EXPECT_EQ(SelectionText({}), "Selected edges: none\n");
    EXPECT_EQ(SelectionText({1, 7, 12}), "Selected edges: 1 7 12\n");
    // A soup's thousands of edges would make one line of thousands of numbers.
    std::vector<int> many(20);
    std::iota(many.begin(), many.end(), 0);
    // Twenty numbers are the most that are shown, so a selection of exactly 20 has no tail. With
    // 50,000 the first 20 stay and the tail counts the rest: 50000 - 20 = 49980.
    EXPECT_EQ(SelectionText(many),
              "Selected edges: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\n");
    many.resize(50000);
    std::iota(many.begin(), many.end(), 0);
    EXPECT_EQ(
        SelectionText(many),
        "Selected edges: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 ... and 49980 more\n");
    // Severity 8 has a name, "info"; 3 has none and is shown as its number, so that an unexpected
    // severity is not lost.
    EXPECT_EQ(LogLineText({8, L"Tessarin :: BuildEdgeList : a"}),
              "info: Tessarin :: BuildEdgeList : a\n");
    EXPECT_EQ(LogLineText({3, L"odd"}), "severity 3: odd\n");
    // Lines of the box's text are indented by four spaces, but its empty line stays empty, without
    // trailing spaces.
    EXPECT_EQ(MessageBoxText({0, L"Tessarin", L"one\n\nthree"}),
              "Message box \"Tessarin\":\n    one\n\n    three\n");
    EXPECT_EQ(FileProblemText("x.obj", 4, "what"), "x.obj: line 4: what");
    EXPECT_EQ(FileProblemText("x.obj", 0, "what"), "x.obj: what");
}

TEST(TextOutputTest, ARunsResultIsItsMessageBoxItsSelectionAndWhetherItWasCancelled) {
    const standin::MessageBoxRecord found{0, L"Tessarin",
                                          L"Checking object : m\n\nFound : 1 duplicate edge[s]."};
    const std::string foundText = "Message box \"Tessarin\":\n"
                                  "    Checking object : m\n"
                                  "\n"
                                  "    Found : 1 duplicate edge[s].\n";
    struct ResultCase {
        const char* name;
        // Unset when the run showed no box; the result then begins with the selection, as the last
        // case has it.
        std::optional<standin::MessageBoxRecord> messageBox;
        std::vector<int> selectedEdges;
        bool cancelled;
        std::string text;
    };
    const ResultCase cases[] = {
        {"a whole run", found, {1, 7}, false, foundText + "Selected edges: 1 7\n"},
        {"a cancelled run",
         found,
         {1, 7},
         true,
         foundText +
             "Selected edges: 1 7\n"
             "Cancelled: the scan was stopped before its end, so this report is partial.\n"},
        {"a run that showed no message box", std::nullopt, {}, false, "Selected edges: none\n"},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        tessarin_host::RunRecord run;
        run.messageBox = c.messageBox;
        run.selectedEdges = c.selectedEdges;
        run.cancelled = c.cancelled;
        EXPECT_EQ(RunResultText(run), c.text);
    }
}

TEST(JsonOutputTest, ALineHoldsEveryFieldOfTheRun) {
    ObjectReport report;
    // The byte 0xFF cannot stand in UTF-8. The line shows it as U+FFFD under "file" and keeps the
    // true name under "fileBytes", with the byte written as %FF, so the file can still be found.
    report.file = "dir/\xFFname.obj";
    report.object = L"top";
    report.fullName = L"name.top";
    report.edges = 8;
    report.threshold = 0.017320508075688773;
    report.readSeconds = 0.25;
    report.run.log = {{16, L"Tessarin_Execute called"}, {8, L"caf\u00e9"}};
    report.run.messageBox = standin::MessageBoxRecord{0, L"Tessarin", L"a\n\nb"};
    report.run.scripts = {L"SelectGeometryComponents \"name.top.edge[1,7]\""};
    report.run.selectedEdges = {1, 7};
    report.run.activeTool = L"EdgeSelTool";
    report.run.returnValue = XSI::CValue(true);
    report.run.seconds = 0.5;

    const std::string line = JsonLine(report);
    // One record is one line, for readers that split the output at newlines. The message box's
    // text holds two newlines, which have to come out escaped.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const nlohmann::json expected = nlohmann::json::parse(R"({
        "file": "dir/\ufffdname.obj", "object": "top", "fullName": "name.top", "edges": 8,
        "threshold": 0.017320508075688773,
        "joinedVertices": 0,
        "log": [{"severity": 16, "text": "Tessarin_Execute called"},
                {"severity": 8, "text": "caf\u00e9"}],
        "messageBox": {"caption": "Tessarin", "text": "a\n\nb"},
        "scripts": ["SelectGeometryComponents \"name.top.edge[1,7]\""],
        "selectedEdges": [1, 7], "activeTool": "EdgeSelTool", "returnValue": true,
        "fileBytes": "dir/%FFname.obj",
        "cancelled": false, "seconds": {"read": 0.25, "command": 0.5}})");
    EXPECT_EQ(nlohmann::json::parse(line), expected);

    report.run.messageBox.reset();
    report.run.returnValue = XSI::CValue();
    report.run.cancelled = true;
    // Being const, this value cannot have a null inserted by operator[] for a missing key, so the
    // fields themselves have to be there, holding null.
    const nlohmann::json bare = nlohmann::json::parse(JsonLine(report));
    EXPECT_TRUE(bare["messageBox"].is_null());
    EXPECT_TRUE(bare["returnValue"].is_null());
    EXPECT_EQ(bare["cancelled"], true);

    report.joinedVertices = 12;
    EXPECT_EQ(nlohmann::json::parse(JsonLine(report))["joinedVertices"], 12);
}

// Reads in binary, so that line ends are compared as written. A file that cannot be opened gives
// an empty string.
std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folder is shared by the tests below and is not emptied, so each test needs file names of its
// own. It is made if missing, but folders inside it are not: the failing case with "none" depends
// on that.
fs::path ScratchFile(const char* name) {
    fs::path folder = fs::path(testing::TempDir()) / "checked_output";
    fs::create_directories(folder);
    return folder / name;
}

TEST(CheckedOutputTest, WhatIsWrittenReachesTheFileAtOnceAndWhole) {
    const fs::path path = ScratchFile("whole.txt");
    CheckedOutput output(path);
    output.Write("first\n");
    // Flushed: a reader sees it before the output is closed.
    EXPECT_EQ(FileText(path), "first\n");
    // Long enough to exceed a usual stream buffer, so that a write that goes out in several parts
    // is checked too.
    output.Write(std::string(100000, 'x'));
    output.Close();
    EXPECT_FALSE(output.Failed());
    EXPECT_EQ(output.Failure(), "");
    EXPECT_EQ(FileText(path), "first\n" + std::string(100000, 'x'));
}

TEST(CheckedOutputTest, AWriteThatFailsIsKeptWithItsReasonAndLaterWritesAreDropped) {
    struct FailureCase {
        const char* name;
        // A function rather than an output, so that each file or stream is opened when its case
        // runs.
        std::function<std::unique_ptr<CheckedOutput>()> make;
        const char* failure;
    };
    // Opening with "w+" creates the file, since the "r" that follows needs one to exist. The
    // stream kept from there on refuses writes.
    std::FILE* readOnly = std::fopen(ScratchFile("read-only.txt").string().c_str(), "w+");
    ASSERT_NE(readOnly, nullptr);
    std::fclose(readOnly);
    readOnly = std::fopen(ScratchFile("read-only.txt").string().c_str(), "r");
    ASSERT_NE(readOnly, nullptr);
    const FailureCase cases[] = {
        {"a file in a folder that is not there",
         [] { return std::make_unique<CheckedOutput>(ScratchFile("none") / "report.txt"); },
         "No such file or directory"},
        // As a standard output that was closed, and is held read-only.
        {"a stream open for reading only",
         [readOnly] { return std::make_unique<CheckedOutput>(readOnly, "standard output"); },
         "Bad file descriptor"},
#ifndef _WIN32
        {"a full device, named as a file",
         [] { return std::make_unique<CheckedOutput>(fs::path("/dev/full")); },
         "No space left on device"},
#endif
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CheckedOutput> output = c.make();
        output->Write("a report\n");
        // Checked after the first write for all the cases alike, whether it was the opening or the
        // writing that failed.
        EXPECT_TRUE(output->Failed());
        EXPECT_EQ(output->Failure(), c.failure);
        output->Write("more\n");
        output->Close();
        // Neither the dropped write nor the close may replace the first reason, which is the one
        // that explains the failure.
        EXPECT_EQ(output->Failure(), c.failure);
    }
    // The stream stays the test's own: Close on an output made from it must leave it open, or it
    // would be closed twice here.
    std::fclose(readOnly);
}

TEST(CheckedOutputTest, AWriteToAFileAlreadyClosedFails) {
    CheckedOutput output(ScratchFile("closed.txt"));
    output.Write("report\n");
    output.Close();
    EXPECT_FALSE(output.Failed());
    // A write after Close turns a good output into a failed one instead of vanishing silently, and
    // what was written before stays as it was.
    output.Write("late\n");
    EXPECT_TRUE(output.Failed());
    EXPECT_EQ(FileText(ScratchFile("closed.txt")), "report\n");
}

} // namespace
