// What a person sees while the host works: log lines and message boxes as
// they come, and a progress bar redrawn in place, at most about ten times a
// second.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "live_display.h"
#include "standin.h"
#include "xsi_application.h"
#include "xsi_uitoolkit.h"

namespace {

using namespace std::chrono_literals;
using tessarin_host::DisplayChoices;
using tessarin_host::LiveDisplay;

// A stream whose content a test can read back.
class CapturedStream {
public:
    // The deleter closes the stream with the object, and a file made by tmpfile is removed when it
    // is closed, so no test leaves one behind.
    CapturedStream() : m_file(std::tmpfile(), std::fclose) {}
    std::FILE* get() { return m_file.get(); }
    // Gives everything written so far, from the start of the file. The flush brings out text still
    // held in the buffer before the position goes back to the beginning. Reading goes on to the
    // end of the file, which C requires before the same stream may be written again, so a later
    // write lands after the text already there.
    std::string Text() {
        std::fflush(m_file.get());
        std::rewind(m_file.get());
        std::string text;
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, m_file.get())) > 0) {
            text.append(buffer, got);
        }
        return text;
    }

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
};

class LiveDisplayTest : public testing::Test {
protected:
    void SetUp() override { standin::Reset(); }
    void TearDown() override { standin::Reset(); }

    // A clock that moves only when the test says so.
    std::chrono::steady_clock::time_point now{};
    // Reads the member through `this` at each call, so a display built earlier sees every later
    // change of `now`.
    LiveDisplay::Clock clock = [this] { return now; };
    CapturedStream output;
    CapturedStream errors;
    XSI::ProgressBar bar = XSI::UIToolkit().GetProgressBar();
};

TEST_F(LiveDisplayTest, LogLinesAndMessageBoxesAreShownAsTheyCome) {
    LiveDisplay display(DisplayChoices{}, output.get(), errors.get(), clock);
    standin::SetObserver(&display);
    XSI::Application().LogMessage(L"Tessarin_Execute called", XSI::siVerboseMsg);
    int button = 0;
    XSI::UIToolkit().MsgBox(L"Checking object : m\n\nNo duplicate edges found.", 0, L"Tessarin",
                            button);
    XSI::Application().LogMessage(L"two\nlines", XSI::siErrorMsg);
    // Log lines go to the error stream and message boxes to the output stream. The second line of
    // a logged text is indented by four spaces, so it can't be taken for an entry of its own.
    EXPECT_EQ(errors.Text(), "verbose: Tessarin_Execute called\nerror: two\n    lines\n");
    EXPECT_EQ(output.Text(), "Message box \"Tessarin\":\n"
                             "    Checking object : m\n"
                             "\n"
                             "    No duplicate edges found.\n");
}

TEST_F(LiveDisplayTest, NothingIsShownThatWasNotChosen) {
    DisplayChoices none{false, false, false};
    LiveDisplay display(none, output.get(), errors.get(), clock);
    standin::SetObserver(&display);
    XSI::Application().LogMessage(L"hidden", XSI::siInfoMsg);
    bar.PutVisible(true);
    bar.PutStatusText(L"busy");
    EXPECT_EQ(errors.Text(), "");
    EXPECT_EQ(output.Text(), "");
    // Counts drawings, so a bar that was drawn and then erased would be noticed too.
    EXPECT_EQ(display.Redraws(), 0);
}

TEST_F(LiveDisplayTest, TheBarIsRedrawnAtMostEveryTenthOfASecond) {
    LiveDisplay display(DisplayChoices{true, true, true}, output.get(), errors.get(), clock);
    standin::SetObserver(&display);
    bar.PutMaximum(2000);
    bar.PutValue(0);
    bar.PutVisible(true); // drawn at once
    // Two seconds of a scan that advances the bar every millisecond.
    for (int k = 0; k < 2000; ++k) {
        // The clock reaches 100 ms at k = 99 and 2000 ms at k = 1999, which gives 20 redraws after
        // the one at time zero. Each step changes the bar twice, 4000 changes in all, and the
        // second change within a millisecond must not draw again.
        now += 1ms;
        bar.Increment(1);
        bar.PutStatusText(L"Duplicate Edges Found : 0");
    }
    EXPECT_EQ(display.Redraws(), 1 + 20);
}

TEST_F(LiveDisplayTest, ALogLineIsWrittenOverTheBarWhichIsDrawnAgainAfterIt) {
    LiveDisplay display(DisplayChoices{true, true, true}, output.get(), errors.get(), clock);
    standin::SetObserver(&display);
    bar.PutCaption(L"Tessarin");
    bar.PutMaximum(9);
    bar.PutValue(3);
    // Shown only after its caption and values are set, so that the first drawing already has them
    // all. The clock stands still in this test: the second drawing, after the log line, is not
    // held back by the limit on redraws.
    bar.PutVisible(true);
    XSI::Application().LogMessage(L"note", XSI::siInfoMsg);
    bar.PutVisible(false);
    const std::string drawn = "\rTessarin  3/9";
    // Erasing also covers the "^C" that a terminal may have echoed after it.
    const std::string blank = "\r" + std::string(79, ' ') + "\r";
    // The blank ends with a carriage return, so the log line starts in the first column. Hiding
    // the bar erases it once more and writes no line end.
    EXPECT_EQ(errors.Text(), drawn + blank + "info: note\n" + drawn + blank);
}

TEST(ProgressBarLineTest, ShowsCaptionStatusAndValueOfMaximumCutToWidth) {
    // The caption ends in a space of its own, which is kept: with the two that separate the parts,
    // three spaces stand before the status.
    standin::ProgressBarView bar{
        500, 120, 1, true, L"www.ostmere.com Tessarin ", L"Duplicate Edges Found : 3"};
    EXPECT_EQ(tessarin_host::ProgressBarLine(bar, 79),
              "www.ostmere.com Tessarin   Duplicate Edges Found : 3  120/500");
    EXPECT_EQ(tessarin_host::ProgressBarLine(bar, 10), "www.ostmer");
    // A line break would spoil a line redrawn in place, so it becomes a space. An empty status
    // takes its separator with it, leaving one gap of two spaces.
    bar.caption = L"two\nlines";
    bar.statusText.clear();
    EXPECT_EQ(tessarin_host::ProgressBarLine(bar, 79), "two lines  120/500");
}

} // namespace
