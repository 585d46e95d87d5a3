// tessarin-host merge: the outputs of a tree's shards (--shard I/N) put
// back together into what one run over the tree would have written.
#pragma once

#include "checked_output.h"

namespace tessarin_host {

// `merge --format json|sarif --output FILE [--summary-json FILE] SUMMARY...`
// (argv[0] is "merge"): reads each shard's manifest (its --summary-json)
// and the output it names, and writes the records in file order, or one
// SARIF run, and the summary of them all. Returns the worst of the shards'
// exit statuses; 2 after a message for a usage error, a summary or output
// that cannot be read, a shard that is missing, appears twice, was run in
// another format or over another file list, or an output that cannot be
// written. Help goes to `standardOutput`.
int RunMerge(int argc, const char* const* argv, CheckedOutput& standardOutput);

} // namespace tessarin_host
