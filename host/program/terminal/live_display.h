// Showing on the error stream what the host shows while it works: its log
// lines as they come, and its progress bar on one line redrawn in place.
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "standin.h"

namespace tessarin_host {

struct DisplayChoices {
    bool logLines = true;
    // Drawn on one line that is redrawn in place, for a terminal.
    bool progressBar = false;
};

// The bar fits a terminal of the customary 80 columns without wrapping, with
// room after it for the "^C" that the terminal echoes at the cursor.
inline constexpr std::size_t kBarWidth = 76;

// Erases the bar's line, the echoed "^C" included, and leaves the cursor at
// its start. A constant, so that a signal handler may write it.
inline constexpr auto kBarLineEraser = [] {
    std::array<char, 1 + kBarWidth + 3 + 1> text{};
    text.fill(' ');
    text.front() = '\r';
    text.back() = '\r';
    return text;
}();

// The time as the bar's redraws are spaced by: a clock of a few
// milliseconds' grain where the system has one, since a scan changes the
// bar twice per edge and such a clock is read in a third of the time.
std::chrono::steady_clock::time_point BarClock();

class LiveDisplay : public standin::HostObserver {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Redraws of the progress bar are at least this far apart by `clock`,
    // except when it is shown, hidden, given a new caption, given a status
    // text where it had none, or has just been written over.
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    LiveDisplay(DisplayChoices choices, std::FILE* errors, Clock clock = BarClock);

    void LogLineAdded(const standin::LogLine& line) override;
    void ProgressBarChanged(standin::ProgressBarProperty changed) override;

    // How often the bar has been drawn.
    long long Redraws() const { return m_redraws; }

private:
    void DrawBar();
    void EraseBar();
    // Writes text over the bar's line, then draws the bar again if it is shown.
    void WriteOverBar(const std::string& text);

    DisplayChoices m_choices;
    std::FILE* m_errors;
    Clock m_clock;
    bool m_barShown = false;
    // Characters of the bar's line now on the terminal; 0 when none.
    std::size_t m_drawnWidth = 0;
    // The bar was last drawn without a status text.
    bool m_drawnWithoutStatus = false;
    std::chrono::steady_clock::time_point m_lastDraw{};
    long long m_redraws = 0;
};

// Draws `line` in place of the bar's line on `errors`, over the
// `drawnWidth` characters drawn there before, and says so to the Ctrl-C
// handling, which erases it when a signal ends the program. Returns the
// width now drawn.
std::size_t DrawBarLine(std::FILE* errors, const std::string& line, std::size_t drawnWidth);

// Erases the bar's line, if `drawnWidth` says one is drawn.
void EraseBarLine(std::FILE* errors, std::size_t drawnWidth);

// The line that shows the bar: caption, status text and "value/maximum",
// cut to `width` characters.
std::string ProgressBarLine(const standin::ProgressBarView& bar, std::size_t width);

} // namespace tessarin_host
