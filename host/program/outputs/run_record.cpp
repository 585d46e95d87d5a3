/*
 * Picks out of a run's record its first logged error, and its selected edges when the run
 * finished.
 */
#include "run_record.h"

#include <algorithm>

#include "xsi_decl.h"

namespace tessarin_host {

const std::vector<int>& FoundEdges(const RunRecord& run) {
    // Static, so that the reference returned outlives the call when there are no edges to give.
    static const std::vector<int> none;
    return !run.cancelled && !run.LoggedError() && run.FoundDuplicates() ? run.selectedEdges : none;
}

const standin::LogLine* RunRecord::FirstError() const {
    const auto error = std::find_if(log.begin(), log.end(), [](const standin::LogLine& line) {
        return line.severity == XSI::siErrorMsg;
    });
    return error == log.end() ? nullptr : &*error;
}

} // namespace tessarin_host
