/*
 * Hands the host's events to the display; a change of the progress bar's visibility reaches the
 * Ctrl-C handling first.
 */
#include "program_observer.h"

#include "interrupt.h"

namespace tessarin_host {

void ProgramObserver::LogLineAdded(const standin::LogLine& line) {
    m_display.LogLineAdded(line);
}

void ProgramObserver::ProgressBarChanged(standin::ProgressBarProperty changed) {
    if (changed == standin::ProgressBarProperty::Visible) {
        SetProgressBarShown(standin::ProgressBar().visible);
    }
    m_display.ProgressBarChanged(changed);
}

} // namespace tessarin_host
