#include "interrupt.h"

#include <atomic>

#include "standin.h"

namespace tessarin_host {

namespace {

// Lock-free, so that a signal handler may use them.
std::atomic<bool> g_barShown{false};
std::atomic<bool> g_pressedBefore{false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void SetProgressBarShown(bool shown) {
    g_barShown.store(shown);
}

bool TakeInterrupt() noexcept {
    if (g_pressedBefore.exchange(true) || !g_barShown.load()) {
        return false;
    }
    standin::PressCancel();
    return true;
}

} // namespace tessarin_host
