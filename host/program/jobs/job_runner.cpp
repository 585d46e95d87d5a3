#include "job_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "job_process.h"

namespace tessarin_host {

namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> g_cancelJobs{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// A frame from a job, or the end of its output.
struct JobEvent {
    std::size_t slot;
    std::optional<JobFrame> frame;
    // The job's output made no sense: it is ended.
    std::string garbled;
};

class EventQueue {
public:
    void Push(JobEvent event) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        m_ready.notify_one();
    }
    // The events that have come, waiting up to `timeout` for one.
    std::deque<JobEvent> Take(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait_for(lock, timeout, [this] { return !m_events.empty(); });
        std::deque<JobEvent> events;
        events.swap(m_events);
        return events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<JobEvent> m_events;
};

// One job, the thread that reads what it sends, and the files it holds.
struct Slot {
    std::unique_ptr<JobProcess> process;
    std::thread reader;
    // The files handed to the job, in the order it checks them: the first
    // is the one it checks now, the others wait in the job.
    std::deque<std::size_t> held;
    std::uintmax_t heldBytes = 0;

    void Start(const JobSettings& settings, std::size_t index, EventQueue& events) {
        process = std::make_unique<JobProcess>(settings.program, settings.arguments);
        reader = std::thread([this, index, &events] {
            FrameReader frames;
            char buffer[1 << 16];
            std::size_t got;
            try {
                while ((got = process->Read(buffer, sizeof buffer)) > 0) {
                    frames.Add(std::string_view(buffer, got));
                    while (std::optional<JobFrame> frame = frames.Next()) {
                        events.Push({index, std::move(frame), ""});
                    }
                }
                events.Push({index, std::nullopt, ""});
            } catch (const std::exception& error) {
                process->Kill();
                while (process->Read(buffer, sizeof buffer) > 0) {
                }
                events.Push({index, std::nullopt, error.what()});
            }
        });
        // A job that has ended already is told by the reader.
        process->Write(FrameBytes(kSettingsFrame, settings.checkSettings));
    }
    // Whether the job takes one more file: files wait in a job until it
    // holds kHeldFiles or kHeldBytes of them.
    bool TakesMore() const {
        return held.empty() || (held.size() < kHeldFiles && heldBytes < kHeldBytes);
    }
    // After the reader has told the end of the output.
    std::string Finish() {
        reader.join();
        std::string how = process->Wait();
        process.reset();
        return how;
    }
    ~Slot() {
        if (process) {
            process->Kill();
            process->CloseInput();
            if (reader.joinable()) {
                reader.join();
            }
        }
    }
};

struct FileState {
    std::vector<JobFrame> waiting;
    bool done = false;
    std::optional<std::string> lost;
};

// One call of RunJobs: the jobs, the files handed to them and what is
// told of them.
class JobRun {
public:
    JobRun(const std::vector<JobFile>& files, const JobSettings& settings,
           const JobListener& listener)
        : m_files(files), m_settings(settings), m_listener(listener),
          m_slots(std::max<std::size_t>(1, settings.jobs)),
          m_window(2 * kHeldFiles * m_slots.size()) {}

    // Returns the files not checked because the run was cancelled.
    std::size_t Run() {
        while (true) {
            const bool cancelled = g_cancelJobs.load();
            if (cancelled) {
                DropHandBack();
                if (!m_cancelSent) {
                    SendCancel();
                }
            } else {
                HandOut();
            }
            TellFinished();
            if (m_told == m_started &&
                (cancelled || (m_started == m_files.size() && m_handBack.empty()))) {
                break;
            }
            std::deque<JobEvent> batch = m_events.Take(std::chrono::milliseconds(100));
            if (batch.empty() && m_listener.idle) {
                m_listener.idle();
            }
            for (JobEvent& event : batch) {
                if (event.frame) {
                    FrameCame(event.slot, std::move(*event.frame));
                } else {
                    JobEnded(m_slots[event.slot], event.garbled);
                }
            }
        }
        for (Slot& slot : m_slots) {
            if (slot.process) {
                slot.process->Write(FrameBytes(kQuitFrame, ""));
                slot.process->CloseInput();
                slot.Finish();
            }
        }
        return m_files.size() - m_started + m_dropped;
    }

private:
    // One file to each job in turn, so that a few files spread over the
    // jobs; a job's files go in one write.
    void HandOut() {
        std::vector<std::string> handed(m_slots.size());
        for (bool more = true; more;) {
            more = false;
            for (std::size_t k = 0; k < m_slots.size(); ++k) {
                Slot& slot = m_slots[k];
                const bool again = !m_handBack.empty();
                const std::size_t file = again ? m_handBack.front() : m_started;
                if (!slot.TakesMore() || file >= m_files.size() || file >= m_told + m_window) {
                    continue;
                }
                if (!slot.process) {
                    slot.Start(m_settings, k, m_events);
                }
                if (again) {
                    m_handBack.pop_front();
                } else {
                    m_states.emplace_back();
                    ++m_started;
                }
                slot.held.push_back(file);
                slot.heldBytes += m_files[file].bytes;
                handed[k] += FrameBytes(kCheckFileFrame, m_files[file].path);
                more = true;
            }
        }
        for (std::size_t k = 0; k < m_slots.size(); ++k) {
            // A job that has ended is told by its reader.
            if (!handed[k].empty()) {
                m_slots[k].process->Write(handed[k]);
            }
        }
    }

    // After a cancel the files to hand out again are not checked.
    void DropHandBack() {
        for (std::size_t file : m_handBack) {
            m_states[file - m_told].done = true;
            ++m_dropped;
        }
        m_handBack.clear();
    }

    void SendCancel() {
        for (Slot& slot : m_slots) {
            if (slot.process) {
                slot.process->Write(FrameBytes(kCancelFrame, ""));
            }
        }
        m_cancelSent = true;
    }

    // Tells the files that are over, in file order.
    void TellFinished() {
        while (!m_states.empty() && m_states.front().done) {
            FileState& state = m_states.front();
            for (const JobFrame& frame : state.waiting) {
                m_listener.frame(m_told, frame);
            }
            if (state.lost) {
                m_listener.lost(m_told, *state.lost);
            }
            m_states.pop_front();
            ++m_told;
            // The next file's frames so far, so that its later ones may be
            // told as they come.
            if (!m_states.empty()) {
                for (const JobFrame& frame : m_states.front().waiting) {
                    m_listener.frame(m_told, frame);
                }
                m_states.front().waiting.clear();
            }
        }
    }

    // The file `slot` checked is over: its outcome came, or it was let go.
    std::size_t Release(Slot& slot) {
        const std::size_t file = slot.held.front();
        slot.held.pop_front();
        slot.heldBytes -= m_files[file].bytes;
        m_states[file - m_told].done = true;
        return file;
    }

    // The output of the job in `slot` ended: the file it checked is lost,
    // and the files it had not begun go to another job, or after a cancel
    // are not checked.
    void JobEnded(Slot& slot, const std::string& garbled) {
        const std::string how = slot.Finish();
        if (!slot.held.empty()) {
            FileState& state = m_states[Release(slot) - m_told];
            state.lost = !garbled.empty() ? "sent what is no report: " + garbled
                         : how.empty()    ? "ended without a report"
                                          : how;
        }
        for (std::size_t file : slot.held) {
            if (m_cancelSent) {
                m_states[file - m_told].done = true;
                ++m_dropped;
            } else {
                m_handBack.push_back(file);
            }
        }
        std::sort(m_handBack.begin(), m_handBack.end());
        slot.held.clear();
        slot.heldBytes = 0;
    }

    // A frame from the job in slot `index`, of the file it checks.
    void FrameCame(std::size_t index, JobFrame frame) {
        Slot& slot = m_slots[index];
        if (slot.held.empty()) {
            return;
        }
        const std::size_t file = slot.held.front();
        if (frame.kind == kProgressFrame) {
            if (m_listener.progress) {
                m_listener.progress(index, file, frame.bytes);
            }
            return;
        }
        if (frame.kind == kNotCheckedFrame) {
            Release(slot);
            ++m_dropped;
            return;
        }
        const bool outcome = frame.kind == kOutcomeFrame;
        if (file == m_told) {
            m_listener.frame(file, frame);
        } else {
            m_states[file - m_told].waiting.push_back(std::move(frame));
        }
        if (outcome) {
            Release(slot);
        }
    }

    const std::vector<JobFile>& m_files;
    const JobSettings& m_settings;
    const JobListener& m_listener;
    EventQueue m_events;
    std::vector<Slot> m_slots;
    // Files handed and not yet told, at most.
    const std::size_t m_window;
    // Of the files from m_told on.
    std::deque<FileState> m_states;
    std::size_t m_started = 0;
    std::size_t m_told = 0;
    // Files that a job held but had not begun when it ended, to hand out
    // again before the others, in file order.
    std::deque<std::size_t> m_handBack;
    // Files handed to a job that the job let go unchecked, on a cancel.
    std::size_t m_dropped = 0;
    bool m_cancelSent = false;
};

} // namespace

std::size_t JobsThatPay(const std::vector<JobFile>& files, std::size_t most) {
    std::uintmax_t work = 0;
    for (const JobFile& file : files) {
        work += file.bytes + kFileWork;
        if (work >= most * kJobWork) {
            return most;
        }
    }
    return static_cast<std::size_t>(work / kJobWork);
}

void CancelJobs() noexcept {
    g_cancelJobs.store(true);
}

std::size_t RunJobs(const std::vector<JobFile>& files, const JobSettings& settings,
                    const JobListener& listener) {
    g_cancelJobs.store(false);
    return JobRun(files, settings, listener).Run();
}

} // namespace tessarin_host
