// Ctrl-C during a check that runs without Python's lock: Python's own
// handler would only note it for when the check returns, so while the scope
// lasts Ctrl-C presses the progress bar's cancel button instead (the scan
// stops, the run reports what it found) and is noted for the caller, who
// raises KeyboardInterrupt once the check is over.
#pragma once

#include <atomic>
#include <signal.h>

namespace tessarin_python {

class InterruptScope {
public:
    // Takes Ctrl-C over when `active` (only the main thread gets signals in
    // Python); otherwise leaves it alone.
    explicit InterruptScope(bool active);
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

    // Set once Ctrl-C has come while the scope lasts.
    static const std::atomic<bool>& Interrupted();

private:
    bool m_active;
    struct sigaction m_previous {};
};

} // namespace tessarin_python
