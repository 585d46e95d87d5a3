/*
 * Hands each log line, progress bar change and message box on to the display.
 */
#include "program_observer.h"

#include "interrupt.h"

namespace tessarin_host {

void ProgramObserver::LogLineAdded(const standin::LogLine& line) {
    m_display.LogLineAdded(line);
}

void ProgramObserver::ProgressBarChanged(standin::ProgressBarProperty changed) {
    // `changed` tells only which property changed, so the visibility itself is read from the
    // progress bar, before the display is told.
    if (changed == standin::ProgressBarProperty::Visible) {
        SetProgressBarShown(standin::ProgressBar().visible);
    }
    m_display.ProgressBarChanged(changed);
}

void ProgramObserver::MessageBoxShown(const standin::MessageBoxRecord& box) {
    m_display.MessageBoxShown(box);
}

} // namespace tessarin_host
