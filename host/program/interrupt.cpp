#include "interrupt.h"

#include <atomic>

#include "standin.h"

namespace tessarin_host {

namespace {

enum BarState : int { kNoBar, kBarShown, kCancelPressed };

// Lock-free, so that a signal handler may use it.
std::atomic<int> g_barState{kNoBar};
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

void SetProgressBarShown(bool shown) {
    g_barState.store(shown ? kBarShown : kNoBar);
}

bool TakeInterrupt() noexcept {
    int expected = kBarShown;
    if (!g_barState.compare_exchange_strong(expected, kCancelPressed)) {
        return false;
    }
    standin::PressCancel();
    return true;
}

} // namespace tessarin_host
