/*
 * Builds and redraws one line that tells how a run in jobs is getting on. Progress and FileDone
 * change the state and then call Tick, which draws only when the display is on and the last
 * drawing is old enough. WriteOver clears the line around foreign output and draws again without
 * asking the clock. The width last drawn links these steps: drawing pads over a longer old line,
 * and erasing does nothing at 0, so a display that is off writes no bar.
 */
#include "jobs_display.h"

#include <cstdlib>

#include "live_display.h"
#include "text_encoding.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// The percentage of "<value>/<maximum>"; empty for another text.
std::string Percent(const std::string& progress) {
    std::size_t slash = progress.find('/');
    if (slash == std::string::npos) {
        return "";
    }
    double value = std::atof(progress.substr(0, slash).c_str());
    double maximum = std::atof(progress.substr(slash + 1).c_str());
    // "3/8" gives 37, the fraction dropped; a maximum of 0, or one that is no number, gives 0.
    int percent = maximum > 0 ? static_cast<int>(100 * value / maximum) : 0;
    return std::to_string(percent < 0 ? 0 : percent > 100 ? 100 : percent) + "%";
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string JobsBarLine(std::size_t done, std::size_t total, const std::vector<JobScan>& scans,
                        std::size_t width) {
    std::string line = "files " + std::to_string(done) + "/" + std::to_string(total);
    for (const JobScan& scan : scans) {
        std::string percent = Percent(scan.progress);
        if (!percent.empty()) {
            line += "  " + ShownName(BaseName(scan.file)) + " " + percent;
        }
    }
    std::wstring wide = Utf8ToWide(line);
    // Cut as wide characters, not bytes, so that no UTF-8 sequence is left half written.
    if (wide.size() > width) {
        wide.resize(width);
    }
    return WideToUtf8(wide);
}

JobsDisplay::JobsDisplay(bool draw, std::FILE* errors, std::size_t total, std::size_t jobs,
                         Clock clock)
    : m_draw(draw), m_errors(errors), m_total(total), m_scans(jobs), m_clock(std::move(clock)) {}

void JobsDisplay::FileDone() {
    ++m_done;
    Tick();
}

void JobsDisplay::Progress(std::size_t job, const std::string& file, const std::string& progress) {
    // A job number past those given to the constructor is ignored, though the call may still
    // redraw.
    if (job < m_scans.size()) {
        m_scans[job] = {file, progress};
    }
    Tick();
}

void JobsDisplay::Tick() {
    if (m_draw && m_clock() - m_lastDraw >= kRedrawInterval) {
        Draw();
    }
}

void JobsDisplay::WriteOver(const std::function<void()>& write) {
    Erase();
    write();
    if (m_draw) {
        Draw();
    }
}

void JobsDisplay::Draw() {
    m_drawnWidth =
        DrawBarLine(m_errors, JobsBarLine(m_done, m_total, m_scans, kBarWidth), m_drawnWidth);
    m_lastDraw = m_clock();
}

void JobsDisplay::Erase() {
    EraseBarLine(m_errors, m_drawnWidth);
    m_drawnWidth = 0;
}

} // namespace tessarin_host
