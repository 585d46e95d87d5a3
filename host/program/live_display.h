// Showing what the host shows while it shows it: log lines and the progress
// bar on the error stream, message boxes on the output stream.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "standin.h"

namespace tessarin_host {

struct DisplayChoices {
    bool logLines = true;
    bool messageBoxes = true;
    // Drawn on one line that is redrawn in place, for a terminal.
    bool progressBar = false;
};

class LiveDisplay : public standin::HostObserver {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Redraws of the progress bar are at least this far apart, except when it
    // is shown, hidden, or has just been written over.
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    LiveDisplay(DisplayChoices choices, std::FILE* output, std::FILE* errors,
                Clock clock = std::chrono::steady_clock::now);

    void LogLineAdded(const standin::LogLine& line) override;
    void ProgressBarChanged(standin::ProgressBarProperty changed) override;
    void MessageBoxShown(const standin::MessageBoxRecord& box) override;

    // How often the bar has been drawn.
    long long Redraws() const { return m_redraws; }

private:
    void DrawBar();
    void EraseBar();
    // Writes text over the bar's line, then draws the bar again if it is shown.
    void WriteOverBar(std::FILE* stream, const std::string& text);

    DisplayChoices m_choices;
    std::FILE* m_output;
    std::FILE* m_errors;
    Clock m_clock;
    bool m_barShown = false;
    // Characters of the bar's line now on the terminal; 0 when none.
    std::size_t m_drawnWidth = 0;
    std::chrono::steady_clock::time_point m_lastDraw{};
    long long m_redraws = 0;
};

// The line that shows the bar: caption, status text and "value/maximum",
// cut to `width` characters.
std::string ProgressBarLine(const standin::ProgressBarView& bar, std::size_t width);

} // namespace tessarin_host
