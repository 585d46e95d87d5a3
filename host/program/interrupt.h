// What Ctrl-C does. The first Ctrl-C, while the host shows its progress bar,
// presses the bar's cancel button: the scan stops, the run selects and
// reports what it found, and the program goes on. A second Ctrl-C, or a
// first one while no bar is shown (there is nothing to cancel), ends the
// program.
#pragma once

namespace tessarin_host {

// Told by the program's observer whenever the host shows or hides its bar.
void SetProgressBarShown(bool shown);

// While set, the first Ctrl-C calls `cancel` instead, for a run whose scans
// are in jobs; null to unset. `cancel` must be safe in a signal handler.
void SetJobsCancel(void (*cancel)() noexcept);

// Takes one Ctrl-C: true when it pressed the bar's cancel button, false when
// the program is to end. Safe to call from a signal handler and from
// another thread.
bool TakeInterrupt() noexcept;

// Makes Ctrl-C call TakeInterrupt and end the program when it says so, as an
// interrupted program ends on this platform.
void InstallInterruptHandler();

} // namespace tessarin_host
