// What a run writes, checked before it starts.
#pragma once

#include "file_list.h"
#include "options.h"

namespace tessarin_host {

// Nothing the run writes goes over a file that it reads, nor over another
// of its outputs: false after saying on the error stream each output that
// would, and then the run does not start.
bool OutputsArePlanned(const Options& options, const FileList& list);

} // namespace tessarin_host
