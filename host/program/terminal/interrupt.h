// What Ctrl-C and the other signals that end a program do. The first
// Ctrl-C, while the host shows its progress bar, presses the bar's cancel
// button: the scan stops, the run selects and reports what it found, and the
// program goes on. A second Ctrl-C, or a first one while no bar is shown
// (there is nothing to cancel), ends the program. Whatever ends the program
// (Ctrl-C, a hang-up, a termination, a closed pipe) first erases the bar's
// line if one is drawn, so that the terminal is left clean.
#pragma once

namespace tessarin_host {

// Told by the program's observer whenever the host shows or hides its bar.
void SetProgressBarShown(bool shown);

// Told by the live display when it starts to draw the bar's line on the
// error stream, and when it has erased it.
void SetProgressBarLineDrawn(bool drawn);

// While set, the first Ctrl-C calls `cancel` instead, for a run whose scans
// are in jobs; null to unset. `cancel` must be safe in a signal handler.
void SetJobsCancel(void (*cancel)() noexcept);

// Takes one Ctrl-C: true when it pressed the bar's cancel button, false when
// the program is to end. Safe to call from a signal handler and from
// another thread.
bool TakeInterrupt() noexcept;

// Erases the bar's line on the error stream if it is drawn. Safe to call
// from a signal handler.
void EraseProgressBarLineOnExit() noexcept;

// Makes Ctrl-C call TakeInterrupt, and makes it, and the other signals that
// end the program, end it as such a signal ends a program on this platform,
// after EraseProgressBarLineOnExit. A signal that the program was started
// with ignored stays ignored.
void InstallInterruptHandler();

} // namespace tessarin_host
