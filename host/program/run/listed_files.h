// The files a run checks: those the options name and those of the file
// list they give, and what is told of an entry that cannot be checked.
#pragma once

#include "checked_output.h"
#include "file_list.h"
#include "file_outcome.h"
#include "options.h"

namespace tessarin_host {

// Fills `list` with the files that the options name, saying the list's
// warnings on the error stream; false after saying why the run cannot
// start.
bool ListedFiles(const Options& options, FileList& list);

// Writes the files of `list` to `standardOutput`, one a line, for
// --files-from: shards of a tree then check what one run over it checks.
// On a terminal the names are escaped; a name that holds a line end cannot
// be listed. Returns the exit status.
int PrintFileList(const FileList& list, CheckedOutput& standardOutput);

// The outcome of a listed entry that cannot be checked, after saying its
// problem on the error stream.
FileOutcome ProblemOutcome(const ListedFile& file);

} // namespace tessarin_host
