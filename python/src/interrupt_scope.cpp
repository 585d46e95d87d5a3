#include "interrupt_scope.h"

#include "standin.h"

namespace tessarin_python {

namespace {

std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    g_interrupted.store(true);
    // Lifted when a bar is shown anew: the next file's scan does not see it,
    // but the caller stops before that file.
    standin::PressCancel();
}

} // namespace

InterruptScope::InterruptScope(bool active) : m_active(active) {
    g_interrupted.store(false);
    if (!m_active) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &m_previous);
}

InterruptScope::~InterruptScope() {
    if (m_active) {
        sigaction(SIGINT, &m_previous, nullptr);
    }
}

const std::atomic<bool>& InterruptScope::Interrupted() {
    return g_interrupted;
}

} // namespace tessarin_python
