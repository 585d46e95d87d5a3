// The progress of a run in jobs, on one line of a terminal redrawn in place:
// the files done out of all, and each job's scan.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tessarin_host {

// A job's scan as its progress frame tells it: "<value>/<maximum>" while
// the job's bar is shown, empty while it is not.
struct JobScan {
    std::string file;
    std::string progress;
};

// "files 37/1000  mesh.obj 41%  tree.off 3%", cut to `width` characters:
// the scans shown are those of jobs whose bar is up, with their files'
// names without their folders.
std::string JobsBarLine(std::size_t done, std::size_t total, const std::vector<JobScan>& scans,
                        std::size_t width);

class JobsDisplay {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    // Draws on `errors` only when `draw`; otherwise only passes text on.
    JobsDisplay(bool draw, std::FILE* errors, std::size_t total, std::size_t jobs,
                Clock clock = std::chrono::steady_clock::now);

    void FileDone();
    void Progress(std::size_t job, const std::string& file, const std::string& progress);
    // Redraws if the last drawing is old enough.
    void Tick();
    // Erases the bar before `write` writes to a stream of the terminal, and
    // draws it again after.
    void WriteOver(const std::function<void()>& write);
    // Leaves the line empty, for the lines that follow the run.
    void Erase();

private:
    void Draw();

    bool m_draw;
    std::FILE* m_errors;
    std::size_t m_total;
    std::size_t m_done = 0;
    std::vector<JobScan> m_scans;
    Clock m_clock;
    std::size_t m_drawnWidth = 0;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

} // namespace tessarin_host
