#include "live_display.h"

#include <ctime>

#include "interrupt.h"
#include "text_encoding.h"
#include "text_report.h"
#include "text_scan.h"

namespace tessarin_host {

std::string ProgressBarLine(const standin::ProgressBarView& bar, std::size_t width) {
    // A name in the caption could drive the terminal or break the
    // redrawing in place.
    std::wstring line = Utf8ToWide(ShownName(WideToUtf8(bar.caption)));
    if (!bar.statusText.empty()) {
        line += L"  " + Utf8ToWide(ShownName(WideToUtf8(bar.statusText)));
    }
    line += L"  " + std::to_wstring(bar.value) + L"/" + std::to_wstring(bar.maximum);
    if (line.size() > width) {
        line.resize(width);
    }
    return WideToUtf8(line);
}

std::chrono::steady_clock::time_point BarClock() {
#ifdef CLOCK_MONOTONIC_COARSE
    // Read in 7 ns here against 23 for steady_clock: 30 ms on a 1M-edge
    // scan shown on a terminal. Its grain is the kernel's tick, 4 ms here.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
#else
    return std::chrono::steady_clock::now();
#endif
}

LiveDisplay::LiveDisplay(DisplayChoices choices, std::FILE* errors, Clock clock)
    : m_choices(choices), m_errors(errors), m_clock(std::move(clock)) {}

void LiveDisplay::LogLineAdded(const standin::LogLine& line) {
    if (m_choices.logLines) {
        WriteOverBar(LogLineText(line));
    }
}

void LiveDisplay::ProgressBarChanged(standin::ProgressBarProperty changed) {
    if (!m_choices.progressBar) {
        return;
    }
    if (changed == standin::ProgressBarProperty::Visible) {
        m_barShown = standin::ProgressBar().visible;
        if (m_barShown) {
            DrawBar();
        } else {
            EraseBar();
        }
        return;
    }
    // A run sets its caption once, right after it shows the bar, and its
    // first status text when its scan begins: each is shown at once, even in
    // a run too short for a redraw.
    const bool firstStatus =
        changed == standin::ProgressBarProperty::StatusText && m_drawnWithoutStatus;
    if (m_barShown && (changed == standin::ProgressBarProperty::Caption || firstStatus ||
                       m_clock() - m_lastDraw >= kRedrawInterval)) {
        DrawBar();
    }
}

void LiveDisplay::DrawBar() {
    const standin::ProgressBarView bar = standin::ProgressBar();
    m_drawnWidth = DrawBarLine(m_errors, ProgressBarLine(bar, kBarWidth), m_drawnWidth);
    m_drawnWithoutStatus = bar.statusText.empty();
    m_lastDraw = m_clock();
    ++m_redraws;
}

void LiveDisplay::EraseBar() {
    EraseBarLine(m_errors, m_drawnWidth);
    m_drawnWidth = 0;
}

std::size_t DrawBarLine(std::FILE* errors, const std::string& line, std::size_t drawnWidth) {
    const std::size_t width = Utf8ToWide(line).size();
    std::string text = "\r" + line;
    if (width < drawnWidth) {
        text.append(drawnWidth - width, ' ');
    }
    SetProgressBarLineDrawn(true);
    std::fputs(text.c_str(), errors);
    std::fflush(errors);
    return width;
}

void EraseBarLine(std::FILE* errors, std::size_t drawnWidth) {
    if (drawnWidth == 0) {
        return;
    }
    std::fwrite(kBarLineEraser.data(), 1, kBarLineEraser.size(), errors);
    std::fflush(errors);
    SetProgressBarLineDrawn(false);
}

void LiveDisplay::WriteOverBar(const std::string& text) {
    EraseBar();
    std::fputs(text.c_str(), m_errors);
    std::fflush(m_errors);
    if (m_barShown) {
        DrawBar();
    }
}

} // namespace tessarin_host
