#include "job_runner.h"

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

// One job and the thread that reads what it sends.
struct Slot {
    std::unique_ptr<JobProcess> process;
    std::thread reader;
    std::optional<std::size_t> file;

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

void CancelJobs() noexcept {
    g_cancelJobs.store(true);
}

std::size_t RunJobs(const std::vector<std::string>& files, const JobSettings& settings,
                    const JobListener& listener) {
    g_cancelJobs.store(false);
    EventQueue events;
    std::vector<Slot> slots(std::max<std::size_t>(1, settings.jobs));
    const std::size_t window = 2 * slots.size();
    std::deque<FileState> states; // of the files from `told` on
    std::size_t started = 0;
    std::size_t told = 0;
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

    while (true) {
        const bool cancelled = g_cancelJobs.load();
        for (std::size_t k = 0; k < slots.size() && !cancelled; ++k) {
            Slot& slot = slots[k];
            if (slot.file || started >= files.size() || started >= told + window) {
                continue;
            }
            if (!slot.process) {
                slot.Start(settings, k, events);
            }
            slot.file = started;
            states.emplace_back();
            // A job that has ended is told by its reader.
            slot.process->Write(FrameBytes(kCheckFileFrame, files[started]));
            ++started;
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
        if (told == started && (cancelled || started == files.size())) {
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
                if (slot.file) {
                    FileState& state = states[*slot.file - told];
                    state.done = true;
                    state.lost = !event.garbled.empty() ? "sent what is no report: " + event.garbled
                                 : how.empty()          ? "ended without a report"
                                                        : how;
                    slot.file.reset();
                }
                continue;
            }
            if (!slot.file) {
                continue;
            }
            const std::size_t file = *slot.file;
            if (event.frame->kind == kProgressFrame) {
                if (listener.progress) {
                    listener.progress(event.slot, file, event.frame->bytes);
                }
                continue;
            }
            if (file == told) {
                listener.frame(file, *event.frame);
            } else {
                states[file - told].waiting.push_back(std::move(*event.frame));
            }
            if (event.frame->kind == kOutcomeFrame) {
                states[file - told].done = true;
                slot.file.reset();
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
    return files.size() - started;
}

int ServeJobs(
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
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> pending;
    bool quit = false;
    std::thread input([&] {
        FrameReader frames;
        char buffer[4096];
        std::size_t got;
        try {
            while ((got = ReadInput(buffer, sizeof buffer)) > 0) {
                frames.Add(std::string_view(buffer, got));
                while (std::optional<JobFrame> frame = frames.Next()) {
                    if (frame->kind == kCancelFrame) {
                        cancelled();
                        continue;
                    }
                    std::lock_guard<std::mutex> lock(mutex);
                    if (frame->kind == kQuitFrame) {
                        quit = true;
                    } else if (frame->kind == kCheckFileFrame) {
                        pending.push_back(std::move(frame->bytes));
                    }
                    ready.notify_one();
                }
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
        {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return quit || !pending.empty(); });
            if (pending.empty()) {
                break;
            }
            file = std::move(pending.front());
            pending.pop_front();
        }
        check(file, send);
    }
    input.join();
    return 0;
}

} // namespace tessarin_host
