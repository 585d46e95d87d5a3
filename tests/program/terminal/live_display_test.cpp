// What a person sees while the host works: log lines and message boxes as
// they come, and a progress bar redrawn in place, at most about ten times a
// second.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "interrupt.h"
#include "live_display.h"
#include "object_run.h"
#include "standin.h"
#include "text_encoding.h"
#include "xsi_application.h"
#include "xsi_uitoolkit.h"

namespace {

using namespace std::chrono_literals;
using tessarin_host::DisplayChoices;
using tessarin_host::LiveDisplay;

// A stream whose content a test can read back.
class CapturedStream {
public:
    CapturedStream() : m_file(std::tmpfile(), std::fclose) {}
    std::FILE* get() { return m_file.get(); }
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
    LiveDisplay::Clock clock = [this] { return now; };
    CapturedStream errors;
    XSI::ProgressBar bar = XSI::UIToolkit().GetProgressBar();
};

TEST_F(LiveDisplayTest, LogLinesAreShownAsTheyComeAndMessageBoxesAreLeftToTheReport) {
    LiveDisplay display(DisplayChoices{}, errors.get(), clock);
    standin::SetObserver(&display);
    XSI::Application().LogMessage(L"Tessarin_Execute called", XSI::siVerboseMsg);
    int button = 0;
    XSI::UIToolkit().MsgBox(L"Checking object : m\n\nNo duplicate edges found.", 0, L"Tessarin",
                            button);
    XSI::Application().LogMessage(L"two\nlines", XSI::siErrorMsg);
    EXPECT_EQ(errors.Text(), "verbose: Tessarin_Execute called\nerror: two\n    lines\n");
}

TEST_F(LiveDisplayTest, NothingIsShownThatWasNotChosen) {
    DisplayChoices none{false, false};
    LiveDisplay display(none, errors.get(), clock);
    standin::SetObserver(&display);
    XSI::Application().LogMessage(L"hidden", XSI::siInfoMsg);
    bar.PutVisible(true);
    bar.PutStatusText(L"busy");
    EXPECT_EQ(errors.Text(), "");
    EXPECT_EQ(display.Redraws(), 0);
}

TEST_F(LiveDisplayTest, TheBarIsRedrawnAtMostEveryTenthOfASecond) {
    LiveDisplay display(DisplayChoices{true, true}, errors.get(), clock);
    standin::SetObserver(&display);
    bar.PutMaximum(2000);
    bar.PutValue(0);
    bar.PutVisible(true); // drawn at once
    // Two seconds of a scan that advances the bar every millisecond.
    for (int k = 0; k < 2000; ++k) {
        now += 1ms;
        bar.Increment(1);
        bar.PutStatusText(L"Duplicate Edges Found : 0");
    }
    EXPECT_EQ(display.Redraws(), 1 + 20);
}

TEST_F(LiveDisplayTest, ALogLineIsWrittenOverTheBarWhichIsDrawnAgainAfterIt) {
    LiveDisplay display(DisplayChoices{true, true}, errors.get(), clock);
    standin::SetObserver(&display);
    bar.PutCaption(L"Tessarin");
    bar.PutMaximum(9);
    bar.PutValue(3);
    bar.PutVisible(true);
    XSI::Application().LogMessage(L"note", XSI::siInfoMsg);
    bar.PutVisible(false);
    const std::string drawn = "\rTessarin  3/9";
    // Erasing also covers the "^C" that a terminal may have echoed after it.
    const std::string blank = "\r" + std::string(79, ' ') + "\r";
    EXPECT_EQ(errors.Text(), drawn + blank + "info: note\n" + drawn + blank);
}

// Three copies of one segment, each a polygon of two corners.
standin::MeshData TripledSegment() {
    return {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}},
            {2, 2, 2},
            {0, 1, 2, 3, 4, 5}};
}

standin::MeshData OneSegment() {
    return {{{0, 0, 0}, {1, 0, 0}}, {2}, {0, 1}};
}

// The lines drawn for the bar, one per redraw: what stands after each
// carriage return, without the blanks that cover a longer line before it.
std::vector<std::string> DrawnLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while ((start = text.find('\r', start)) != std::string::npos) {
        std::size_t end = text.find('\r', start + 1);
        std::string line = text.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) {
            lines.push_back(line);
        }
        start = end;
    }
    return lines;
}

TEST_F(LiveDisplayTest, EachRunsBarShowsOnlyWhatThatRunGaveIt) {
    ASSERT_EQ(standin::LoadPlugin(TESSARIN_PLUGIN_PATH), L"TessarinPlugin");
    XSI::CRef tripled = standin::AddPolygonMesh(L"tripled", TripledSegment());
    XSI::CRef single = standin::AddPolygonMesh(L"single", OneSegment());
    {
        LiveDisplay display(DisplayChoices{false, true}, errors.get(), clock);
        standin::SetObserver(&display);
        tessarin_host::RunCommandOn(tripled, std::nullopt);
        standin::SetObserver(nullptr);
    }
    ASSERT_EQ(standin::ProgressBar().statusText, L"Duplicate Edges Found : 2");

    // The clock stands still: only what is drawn at once is drawn. The
    // caption and the first status text are, and nothing of the run before.
    CapturedStream next;
    LiveDisplay display(DisplayChoices{false, true}, next.get(), clock);
    standin::SetObserver(&display);
    tessarin_host::RunCommandOn(single, std::nullopt);
    standin::SetObserver(nullptr);
    const std::string caption = tessarin_host::WideToUtf8(standin::ProgressBar().caption);
    const std::vector<std::string> lines = DrawnLines(next.Text());
    ASSERT_EQ(lines.size(), 3u) << next.Text();
    EXPECT_EQ(lines[0], "  1/50000");
    EXPECT_EQ(lines[1], caption + "  1/50000");
    EXPECT_EQ(lines[2].rfind(caption + "  Duplicate Edges Found : 0  ", 0), 0u) << lines[2];
}

#ifndef _WIN32
TEST_F(LiveDisplayTest, ASignalThatEndsTheProgramErasesTheBarsLineFirst) {
    const std::string drawn = "\rTessarin  3/9";
    const std::string eraser(tessarin_host::kBarLineEraser.begin(),
                             tessarin_host::kBarLineEraser.end());
    struct SignalCase {
        const char* name;
        int signal;
        bool barHiddenBefore;
    };
    // Without the program's observer, the Ctrl-C handling sees no bar to
    // cancel, so a Ctrl-C ends the program.
    const SignalCase cases[] = {
        {"terminated", SIGTERM, false},
        {"hung up", SIGHUP, false},
        {"a closed pipe", SIGPIPE, false},
        {"Ctrl-C with nothing to cancel", SIGINT, false},
        {"terminated with the bar erased already", SIGTERM, true},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                tessarin_host::InstallInterruptHandler();
                LiveDisplay display(DisplayChoices{true, true}, stderr, clock);
                standin::SetObserver(&display);
                bar.PutCaption(L"Tessarin");
                bar.PutMaximum(9);
                bar.PutValue(3);
                bar.PutVisible(true);
                if (c.barHiddenBefore) {
                    bar.PutVisible(false);
                }
                std::raise(c.signal);
            },
            testing::KilledBySignal(c.signal), testing::Eq(drawn + eraser));
    }
}
#endif

TEST(ProgressBarLineTest, ShowsCaptionStatusAndValueOfMaximumCutToWidth) {
    standin::ProgressBarView bar{
        500, 120, 1, true, L"www.ostmere.com Tessarin ", L"Duplicate Edges Found : 3"};
    EXPECT_EQ(tessarin_host::ProgressBarLine(bar, 79),
              "www.ostmere.com Tessarin   Duplicate Edges Found : 3  120/500");
    EXPECT_EQ(tessarin_host::ProgressBarLine(bar, 10), "www.ostmer");
    // U+009B, a CSI of its own to some terminals.
    bar.caption = L"two\nlines\x9b";
    bar.statusText.clear();
    EXPECT_EQ(tessarin_host::ProgressBarLine(bar, 79), "two\\nlines\\u009b  120/500");
}

} // namespace
