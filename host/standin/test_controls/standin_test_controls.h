// What only a test does to the stand-in host: damage a mesh, make the host
// refuse or run out of memory, press cancel at a chosen moment, and keep a
// journal of the host calls. Programs that use the host as a user would
// (the host program) include standin.h alone; Reset lifts every control.
#pragma once

#include <string>
#include <vector>

#include "standin.h"

namespace standin {

// Makes the host give only `verticesLeft` (0 or 1) vertices for one edge of
// a polygon mesh object, as a damaged scene can.
STANDIN_API void DamageEdge(const XSI::CRef& object, int edge, int verticesLeft);

// Makes every registrar call fail without effect, as a host that refuses a
// plug-in's registration does.
STANDIN_API void FailRegistrarCalls(bool fail);

// Makes Application::GetUIToolkit and UIToolkit::GetProgressBar throw
// std::runtime_error with the text `what` (UTF-8), as a host whose UI is
// not up can; an empty text lifts it.
STANDIN_API void FailToolkitCalls(const std::string& what);

// Memory runs out for a plug-in: of the host texts, values and arrays of
// values that plug-in callbacks make from now on, the making of the one
// after the first `allocations` throws std::bad_alloc. Later ones succeed
// again. Each counts once, whether the host holds it in place (a short text,
// a number) or on its heap, as each would take heap in a host that holds no
// text in place; moving one makes nothing.
STANDIN_API void FailAllocationAfter(long long allocations);

// The user presses the progress bar's cancel button once the next `polls`
// calls of IsCancelPressed have answered false.
STANDIN_API void PressCancelAfterPolls(long long polls);

// A trace of the host operations that show things to the user (progress
// bar, message box, commands, scripts, handles to the toolkit and the bar),
// one text per call, in order; kept only while recording is on, which it is
// not at first.
STANDIN_API void RecordJournal(bool on);
STANDIN_API const std::vector<std::wstring>& Journal();

} // namespace standin
