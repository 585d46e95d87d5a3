/*
 * Decides what one Ctrl-C does, from three atomics that the program sets and the signal handler
 * reads.
 */
#include "interrupt.h"

#include <atomic>

#include "standin.h"

namespace tessarin_host {

namespace {

// Lock-free, so that a signal handler may use them.
std::atomic<bool> g_barShown{false};
std::atomic<bool> g_pressedBefore{false};
std::atomic<void (*)() noexcept> g_jobsCancel{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<void (*)() noexcept>::is_always_lock_free);

} // namespace

void SetProgressBarShown(bool shown) {
    g_barShown.store(shown);
}

void SetJobsCancel(void (*cancel)() noexcept) {
    g_jobsCancel.store(cancel);
}

bool TakeInterrupt() noexcept {
    // Exchanged in one step, so of two simultaneous calls just one goes on. Nothing resets the
    // flag: later calls return false, even after a cancelled run.
    if (g_pressedBefore.exchange(true)) {
        return false;
    }
    if (void (*cancel)() noexcept = g_jobsCancel.load()) {
        cancel();
        return true;
    }
    if (!g_barShown.load()) {
        return false;
    }
    standin::PressCancel();
    return true;
}

} // namespace tessarin_host
