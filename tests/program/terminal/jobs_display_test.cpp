// The line that shows a run in jobs on a terminal, and its redrawing.
#include <gtest/gtest.h>

#include <cstdio>

#include "jobs_display.h"
#include "live_display.h"

namespace {

using namespace tessarin_host;

TEST(JobsDisplayTest, TheLineShowsFilesDoneAndTheScansUnderWay) {
    struct LineCase {
        const char* name;
        std::vector<JobScan> scans;
        std::size_t width;
        std::string line;
    };
    const LineCase cases[] = {
        {"no job scans", {{"a.obj", ""}, {"", ""}}, 76, "files 3/10"},
        {"scans by file name",
         {{"assets/ships/hull.obj", "41/100"}, {"b.off", ""}, {"c\\d.off", "3/3"}},
         76,
         "files 3/10  hull.obj 41%  d.off 100%"},
        {"an empty mesh", {{"e.obj", "0/0"}}, 76, "files 3/10  e.obj 0%"},
        {"cut to the width", {{"long_name.obj", "1/2"}}, 16, "files 3/10  long"},
        {"control characters are escaped",
         {{"a\rb\x1b\xC2\x9B.obj", "1/2"}},
         76,
         "files 3/10  a\\rb\\x1b\\u009b.obj 50%"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JobsBarLine(3, 10, c.scans, c.width), c.line);
    }
}

TEST(JobsDisplayTest, TheBarIsErasedForWhatIsWrittenAndRedrawnAfter) {
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    // The display reads this variable through the lambda, so time passes only where the test adds
    // to it.
    auto now = std::chrono::steady_clock::time_point();
    JobsDisplay display(true, terminal, 2, 1, [&] { return now; });
    now += std::chrono::seconds(1);
    display.Progress(0, "a.obj", "1/4");
    // Too soon after the last drawing.
    display.Progress(0, "a.obj", "2/4");
    // The clock has not moved, yet the bar returns right after the report. It shows 50%, so the
    // 2/4 that came too soon to be drawn was kept.
    display.WriteOver([&] { std::fputs("report\n", terminal); });
    now += std::chrono::seconds(1);
    display.FileDone();
    display.Erase();

    // C requires a repositioning between writing to a stream and reading from it; this also moves
    // back to the start.
    std::rewind(terminal);
    std::string drawn;
    char buffer[512];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, terminal)) > 0) {
        drawn.append(buffer, got);
    }
    std::fclose(terminal);
    const std::string blank(kBarLineEraser.begin(), kBarLineEraser.end());
    // Four drawings: the first progress, the redraw after the report, and the finished file, with
    // an erasure before the report and one at the end.
    EXPECT_EQ(drawn, "\rfiles 0/2  a.obj 25%" + blank + "report\n" + "\rfiles 0/2  a.obj 50%" +
                         "\rfiles 1/2  a.obj 50%" + blank);
}

TEST(JobsDisplayTest, NothingIsDrawnWhenNotOnATerminal) {
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    JobsDisplay display(false, errors, 2, 1);
    display.Progress(0, "a.obj", "1/4");
    display.WriteOver([] {});
    display.FileDone();
    display.Erase();
    // A position of 0 shows that not even an eraser was written.
    EXPECT_EQ(std::ftell(errors), 0);
    std::fclose(errors);
}

} // namespace
