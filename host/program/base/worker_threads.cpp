#include "worker_threads.h"

#include <algorithm>

namespace tessarin_host {

WorkerThreads::~WorkerThreads() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& helper : m_helpers) {
        helper.join();
    }
}

void WorkerThreads::Start() {
    try {
        while (m_helpers.size() + 1 < m_threads) {
            m_helpers.emplace_back([this] { Help(); });
        }
    } catch (const std::exception&) {
        // Short of threads (a 32-bit process short of address space, say):
        // those that started, and this one, do the work.
    }
}

void WorkerThreads::Help() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (std::size_t seen = 0;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_run != seen; });
        if (m_stopping) {
            return;
        }
        seen = m_run;
        ++m_taking;
        TakeTasks(lock);
        --m_taking;
        m_done.notify_all();
    }
}

void WorkerThreads::TakeTasks(std::unique_lock<std::mutex>& lock) {
    while (m_next < m_count) {
        const std::size_t k = m_next++;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*m_task)(k);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failures[k] = failure;
        ++m_finished;
    }
}

void WorkerThreads::Run(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count > 1 && m_helpers.empty()) {
        Start();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_task = &task;
    m_count = count;
    m_next = 0;
    m_finished = 0;
    m_failures.assign(count, nullptr);
    ++m_run;
    if (count > 1) {
        m_wake.notify_all();
    }
    TakeTasks(lock);
    // A helper that has taken a task, or is looking for one, is waited for:
    // the task belongs to this call.
    m_done.wait(lock, [&] { return m_finished == m_count && m_taking == 0; });
    m_task = nullptr;
    const auto failed = std::find_if(m_failures.begin(), m_failures.end(),
                                     [](const std::exception_ptr& failure) { return failure; });
    if (failed != m_failures.end()) {
        std::rethrow_exception(*failed);
    }
}

} // namespace tessarin_host
