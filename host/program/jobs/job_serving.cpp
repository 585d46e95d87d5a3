#include "job_serving.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "job_protocol.h"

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

// The frames that come to the job, read on a thread of their own so that a
// cancel reaches the check under way.
class JobInput {
public:
    explicit JobInput(const std::function<void()>& cancelled) : m_cancelled(cancelled) {}

    // The first frame, the settings; none when the input ends first or is
    // no frame.
    std::optional<JobFrame> First() {
        std::optional<JobFrame> frame;
        try {
            while (!(frame = m_frames.Next())) {
                const std::size_t got = ReadInput(m_buffer, sizeof m_buffer);
                if (got == 0) {
                    return std::nullopt;
                }
                m_frames.Add(std::string_view(m_buffer, got));
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
        return frame;
    }

    // Reads the rest on the thread; a job whose program has gone ends at
    // once, for nobody would read what it finds.
    void Start() {
        m_thread = std::thread([this] {
            try {
                // The frames that came with the settings first.
                TakeFrames();
                std::size_t got;
                while ((got = ReadInput(m_buffer, sizeof m_buffer)) > 0) {
                    m_frames.Add(std::string_view(m_buffer, got));
                    TakeFrames();
                }
            } catch (const std::exception&) {
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_quit) {
                std::_Exit(1);
            }
        });
    }

    // Waits for the next file to check: its path, or none once the program
    // asks no more. After a cancel, `letGo` is the number of files that came
    // and are not to be begun.
    std::optional<std::string> NextFile(std::size_t& letGo) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [&] { return m_quit || !m_pending.empty(); });
        letGo = 0;
        if (m_pending.empty()) {
            return std::nullopt;
        }
        if (m_cancel) {
            letGo = m_pending.size();
            m_pending.clear();
            return std::string();
        }
        std::string file = std::move(m_pending.front());
        m_pending.pop_front();
        return file;
    }

    void Join() { m_thread.join(); }

private:
    void TakeFrames() {
        while (std::optional<JobFrame> frame = m_frames.Next()) {
            if (frame->kind == kCancelFrame) {
                m_cancelled();
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (frame->kind == kQuitFrame) {
                m_quit = true;
            } else if (frame->kind == kCancelFrame) {
                m_cancel = true;
            } else if (frame->kind == kCheckFileFrame) {
                m_pending.push_back(std::move(frame->bytes));
            }
            m_ready.notify_one();
        }
    }

    const std::function<void()>& m_cancelled;
    FrameReader m_frames;
    char m_buffer[4096];
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::string> m_pending;
    bool m_quit = false;
    bool m_cancel = false;
};

// Sends one frame to the program; a job whose program has gone ends.
void Send(char kind, std::string_view bytes) {
    const std::string frame = FrameBytes(kind, bytes);
    if (std::fwrite(frame.data(), 1, frame.size(), stdout) != frame.size() ||
        std::fflush(stdout) != 0) {
        std::_Exit(1);
    }
}

} // namespace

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
    JobInput input(cancelled);
    // Without its settings the job has nothing to do: the program that
    // started it has gone, or is no such program.
    const std::optional<JobFrame> settings = input.First();
    if (!settings || settings->kind != kSettingsFrame) {
        return 1;
    }
    if (const int status = begin(settings->bytes); status != 0) {
        return status;
    }
    input.Start();
    const std::function<void(char, std::string_view)> send = Send;
    std::size_t letGo = 0;
    while (const std::optional<std::string> file = input.NextFile(letGo)) {
        // Only this thread writes frames: those of the file checked last
        // came before.
        if (letGo > 0) {
            for (; letGo > 0; --letGo) {
                send(kNotCheckedFrame, "");
            }
            continue;
        }
        check(*file, send);
    }
    input.Join();
    return 0;
}

} // namespace tessarin_host
