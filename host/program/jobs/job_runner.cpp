#include "job_runner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "job_process.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tessarin_host {

namespace {

// Some bytes of the standard input, as soon as any come: 0 at its end.
std::size_t ReadInput(char* buffer, std::size_t size) {
#ifdef _WIN32
    int got = _read(0, buffer, static_cast<unsigned>(size));
#else
    ssize_t got;
    while ((got = read(0, buffer, size)) < 0 && errno == EINTR) {
    }
#endif
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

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
    EventQueue events;
    std::vector<Slot> slots(std::max<std::size_t>(1, settings.jobs));
    const std::size_t window = 2 * kHeldFiles * slots.size();
    std::deque<FileState> states; // of the files from `told` on
    std::size_t started = 0;
    std::size_t told = 0;
    // Files that a job held but had not begun when it ended, to hand out
    // again before the others, in file order.
    std::deque<std::size_t> handBack;
    // Files handed to a job that the job let go unchecked, on a cancel.
    std::size_t dropped = 0;
    bool cancelSent = false;

    auto tellFinished = [&] {
        while (!states.empty() && states.front().done) {
            FileState& state = states.front();
            for (const JobFrame& frame : state.waiting) {
                listener.frame(told, frame);
            }
            if (state.lost) {
                listener.lost(told, *state.lost);
            }
            states.pop_front();
            ++told;
            // The next file's frames so far, so that its later ones may
            // be told as they come.
            if (!states.empty()) {
                for (const JobFrame& frame : states.front().waiting) {
                    listener.frame(told, frame);
                }
                states.front().waiting.clear();
            }
        }
    };
    // The file `slot` checked is over: its outcome came, or it was let go.
    auto release = [&](Slot& slot) {
        const std::size_t file = slot.held.front();
        slot.held.pop_front();
        slot.heldBytes -= files[file].bytes;
        states[file - told].done = true;
        return file;
    };

    while (true) {
        const bool cancelled = g_cancelJobs.load();
        if (cancelled) {
            for (std::size_t file : handBack) {
                states[file - told].done = true;
                ++dropped;
            }
            handBack.clear();
        }
        // One file to each job in turn, so that a few files spread over
        // the jobs; a job's files go in one write.
        std::vector<std::string> handed(slots.size());
        for (bool more = !cancelled; more;) {
            more = false;
            for (std::size_t k = 0; k < slots.size(); ++k) {
                Slot& slot = slots[k];
                const bool again = !handBack.empty();
                const std::size_t file = again ? handBack.front() : started;
                if (!slot.TakesMore() || file >= files.size() || file >= told + window) {
                    continue;
                }
                if (!slot.process) {
                    slot.Start(settings, k, events);
                }
                if (again) {
                    handBack.pop_front();
                } else {
                    states.emplace_back();
                    ++started;
                }
                slot.held.push_back(file);
                slot.heldBytes += files[file].bytes;
                handed[k] += FrameBytes(kCheckFileFrame, files[file].path);
                more = true;
            }
        }
        for (std::size_t k = 0; k < slots.size(); ++k) {
            // A job that has ended is told by its reader.
            if (!handed[k].empty()) {
                slots[k].process->Write(handed[k]);
            }
        }
        if (cancelled && !cancelSent) {
            for (Slot& slot : slots) {
                if (slot.process) {
                    slot.process->Write(FrameBytes(kCancelFrame, ""));
                }
            }
            cancelSent = true;
        }
        tellFinished();
        if (told == started && (cancelled || (started == files.size() && handBack.empty()))) {
            break;
        }
        std::deque<JobEvent> batch = events.Take(std::chrono::milliseconds(100));
        if (batch.empty() && listener.idle) {
            listener.idle();
        }
        for (JobEvent& event : batch) {
            Slot& slot = slots[event.slot];
            if (!event.frame) {
                std::string how = slot.Finish();
                if (!slot.held.empty()) {
                    FileState& state = states[release(slot) - told];
                    state.lost = !event.garbled.empty() ? "sent what is no report: " + event.garbled
                                 : how.empty()          ? "ended without a report"
                                                        : how;
                }
                // The job had not begun the others: after a cancel they are
                // not checked, otherwise another job checks them.
                for (std::size_t file : slot.held) {
                    if (cancelSent) {
                        states[file - told].done = true;
                        ++dropped;
                    } else {
                        handBack.push_back(file);
                    }
                }
                std::sort(handBack.begin(), handBack.end());
                slot.held.clear();
                slot.heldBytes = 0;
                continue;
            }
            if (slot.held.empty()) {
                continue;
            }
            const std::size_t file = slot.held.front();
            if (event.frame->kind == kProgressFrame) {
                if (listener.progress) {
                    listener.progress(event.slot, file, event.frame->bytes);
                }
                continue;
            }
            if (event.frame->kind == kNotCheckedFrame) {
                release(slot);
                ++dropped;
                continue;
            }
            if (file == told) {
                listener.frame(file, *event.frame);
            } else {
                states[file - told].waiting.push_back(std::move(*event.frame));
            }
            if (event.frame->kind == kOutcomeFrame) {
                release(slot);
            }
        }
    }
    for (Slot& slot : slots) {
        if (slot.process) {
            slot.process->Write(FrameBytes(kQuitFrame, ""));
            slot.process->CloseInput();
            slot.Finish();
        }
    }
    return files.size() - started + dropped;
}

int ServeJobs(
    const std::function<int(const std::string& settings)>& begin,
    const std::function<void(const std::string& file,
                             const std::function<void(char, std::string_view)>& send)>& check,
    const std::function<void()>& cancelled) {
    // Ctrl-C on a terminal reaches every program of it: the program that
    // started this job decides what it does.
    std::signal(SIGINT, SIG_IGN);
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    FrameReader frames;
    char buffer[4096];
    std::size_t got;
    // Without its settings the job has nothing to do: the program that
    // started it has gone, or is no such program.
    std::optional<JobFrame> settings;
    try {
        while (!(settings = frames.Next())) {
            if ((got = ReadInput(buffer, sizeof buffer)) == 0) {
                return 1;
            }
            frames.Add(std::string_view(buffer, got));
        }
    } catch (const std::exception&) {
        return 1;
    }
    if (settings->kind != kSettingsFrame) {
        return 1;
    }
    if (const int status = begin(settings->bytes); status != 0) {
        return status;
    }
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> pending;
    bool quit = false;
    bool cancel = false;
    std::thread input([&] {
        auto take = [&] {
            while (std::optional<JobFrame> frame = frames.Next()) {
                if (frame->kind == kCancelFrame) {
                    cancelled();
                }
                std::lock_guard<std::mutex> lock(mutex);
                if (frame->kind == kQuitFrame) {
                    quit = true;
                } else if (frame->kind == kCancelFrame) {
                    cancel = true;
                } else if (frame->kind == kCheckFileFrame) {
                    pending.push_back(std::move(frame->bytes));
                }
                ready.notify_one();
            }
        };
        try {
            // The frames that came with the settings first.
            take();
            while ((got = ReadInput(buffer, sizeof buffer)) > 0) {
                frames.Add(std::string_view(buffer, got));
                take();
            }
        } catch (const std::exception&) {
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (!quit) {
            // The program that started this job has gone: nobody would read
            // what it finds.
            std::_Exit(1);
        }
    });
    auto send = [](char kind, std::string_view bytes) {
        std::string frame = FrameBytes(kind, bytes);
        if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size() ||
            std::fflush(stdout) != 0) {
            std::_Exit(1);
        }
    };
    while (true) {
        std::string file;
        std::size_t letGo = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return quit || !pending.empty(); });
            if (pending.empty()) {
                break;
            }
            if (cancel) {
                letGo = pending.size();
                pending.clear();
            } else {
                file = std::move(pending.front());
                pending.pop_front();
            }
        }
        if (letGo > 0) {
            // Only this thread writes frames: those of the file checked
            // last came before.
            for (; letGo > 0; --letGo) {
                send(kNotCheckedFrame, "");
            }
            continue;
        }
        check(file, send);
    }
    input.join();
    return 0;
}

} // namespace tessarin_host
