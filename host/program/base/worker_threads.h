// The threads that read the pieces of a text at once: started when first
// needed and kept for the whole text, since starting them anew for each
// step of each block cost more than the steps on a busy machine.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessarin_host {

class WorkerThreads {
public:
    // Up to `threads` threads, the calling one among them.
    explicit WorkerThreads(unsigned threads) : m_threads(threads) {}
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Runs task(k) for each k below `count` and returns when all are done.
    // A task that throws stops none of the others; the exception of the
    // first such k is thrown again here.
    void Run(std::size_t count, const std::function<void(std::size_t)>& task);

private:
    void Start();
    void Help();
    // Takes tasks of the current run until none is left. Called with the
    // lock held, and holds it again when it returns.
    void TakeTasks(std::unique_lock<std::mutex>& lock);

    unsigned m_threads;
    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    // The current run: its task, how many there are, the next to take, how
    // many are done, and the helpers taking part.
    const std::function<void(std::size_t)>* m_task = nullptr;
    std::size_t m_count = 0;
    std::size_t m_next = 0;
    std::size_t m_finished = 0;
    std::size_t m_taking = 0;
    std::size_t m_run = 0;
    bool m_stopping = false;
    std::vector<std::exception_ptr> m_failures;
};

} // namespace tessarin_host
