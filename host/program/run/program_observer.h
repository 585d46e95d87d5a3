// The program's one observer of the host.
#pragma once

#include "live_display.h"
#include "standin.h"

namespace tessarin_host {

// Shows what the host shows through a LiveDisplay, and tells the Ctrl-C
// handling (interrupt.h) when the host shows or hides its progress bar, so
// that Ctrl-C cancels a run whose bar is up.
class ProgramObserver : public standin::HostObserver {
public:
    explicit ProgramObserver(LiveDisplay& display) : m_display(display) {}

    void LogLineAdded(const standin::LogLine& line) override;
    void ProgressBarChanged(standin::ProgressBarProperty changed) override;

private:
    LiveDisplay& m_display;
};

} // namespace tessarin_host
