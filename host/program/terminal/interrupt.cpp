#include "interrupt.h"

#include <atomic>

#include "live_display.h"
#include "standin.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tessarin_host {

namespace {

// Lock-free, so that a signal handler may use them.
std::atomic<bool> g_barShown{false};
std::atomic<bool> g_barLineDrawn{false};
std::atomic<bool> g_pressedBefore{false};
std::atomic<void (*)() noexcept> g_jobsCancel{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<void (*)() noexcept>::is_always_lock_free);

} // namespace

void SetProgressBarShown(bool shown) {
    g_barShown.store(shown);
}

void SetProgressBarLineDrawn(bool drawn) {
    g_barLineDrawn.store(drawn);
}

void SetJobsCancel(void (*cancel)() noexcept) {
    g_jobsCancel.store(cancel);
}

bool TakeInterrupt() noexcept {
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

void EraseProgressBarLineOnExit() noexcept {
    if (!g_barLineDrawn.exchange(false)) {
        return;
    }
    // The stream's buffer may be in the middle of a write: the descriptor is
    // written directly.
#ifdef _WIN32
    _write(2, kBarLineEraser.data(), static_cast<unsigned>(kBarLineEraser.size()));
#else
    ssize_t written = write(STDERR_FILENO, kBarLineEraser.data(), kBarLineEraser.size());
    static_cast<void>(written);
#endif
}

} // namespace tessarin_host
