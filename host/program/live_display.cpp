/*
 * Keeps one progress line redrawn in place while log lines and message boxes scroll past it. The
 * display choices filter each host event first. Text goes through WriteOverBar, which erases the
 * bar, writes, and draws the bar again; m_drawnWidth tells the next draw or erase how much of the
 * line is taken.
 */
#include "live_display.h"

#include "text_encoding.h"
#include "text_output.h"

namespace tessarin_host {

namespace {

// The bar fits a terminal of the customary 80 columns without wrapping, with
// room after it for the "^C" that the terminal echoes at the cursor; erasing
// covers that too.
constexpr std::size_t kBarWidth = 76;
constexpr std::size_t kErasedWidth = kBarWidth + 3;

} // namespace

std::string ProgressBarLine(const standin::ProgressBarView& bar, std::size_t width) {
    std::wstring line = bar.caption;
    if (!bar.statusText.empty()) {
        line += L"  " + bar.statusText;
    }
    line += L"  " + std::to_wstring(bar.value) + L"/" + std::to_wstring(bar.maximum);
    // Line breaks would break the redrawing in place.
    for (wchar_t& c : line) {
        if (c < 0x20) {
            c = L' ';
        }
    }
    // Cut while still wide, so that the cut does not fall inside a UTF-8 sequence. The counter
    // stands last and so is the first to go.
    if (line.size() > width) {
        line.resize(width);
    }
    return WideToUtf8(line);
}

LiveDisplay::LiveDisplay(DisplayChoices choices, std::FILE* output, std::FILE* errors, Clock clock)
    : m_choices(choices), m_output(output), m_errors(errors), m_clock(std::move(clock)) {}

void LiveDisplay::LogLineAdded(const standin::LogLine& line) {
    if (m_choices.logLines) {
        WriteOverBar(m_errors, LogLineText(line));
    }
}

void LiveDisplay::MessageBoxShown(const standin::MessageBoxRecord& box) {
    if (m_choices.messageBoxes) {
        WriteOverBar(m_output, MessageBoxText(box));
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
    // Changes in between are dropped, not queued: after a draw at 0 ms, one at 60 ms shows nothing
    // and one at 100 ms draws the state of that moment.
    if (m_barShown && m_clock() - m_lastDraw >= kRedrawInterval) {
        DrawBar();
    }
}

void LiveDisplay::DrawBar() {
    std::string line = ProgressBarLine(standin::ProgressBar(), kBarWidth);
    // Counted in wide characters, not UTF-8 bytes. A line of 35 after one of 40 gets 5 blanks to
    // cover the old tail.
    std::size_t width = Utf8ToWide(line).size();
    std::string text = "\r" + line;
    if (width < m_drawnWidth) {
        text.append(m_drawnWidth - width, ' ');
    }
    std::fputs(text.c_str(), m_errors);
    std::fflush(m_errors);
    m_drawnWidth = width;
    m_lastDraw = m_clock();
    ++m_redraws;
}

void LiveDisplay::EraseBar() {
    if (m_drawnWidth == 0) {
        return;
    }
    std::string blank = "\r" + std::string(kErasedWidth, ' ') + "\r";
    std::fputs(blank.c_str(), m_errors);
    std::fflush(m_errors);
    m_drawnWidth = 0;
}

void LiveDisplay::WriteOverBar(std::FILE* stream, const std::string& text) {
    // Erased and flushed first, since `stream` may be another stream on the same terminal.
    EraseBar();
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
    if (m_barShown) {
        DrawBar();
    }
}

} // namespace tessarin_host
