#include "run_record.h"

#include <algorithm>

#include "xsi_decl.h"

namespace tessarin_host {

const std::vector<int>& FoundEdges(const RunRecord& run) {
    static const std::vector<int> none;
    return !run.cancelled && !run.LoggedError() && run.FoundDuplicates() ? run.selectedEdges : none;
}

bool RunRecord::LoggedError() const {
    return std::any_of(log.begin(), log.end(), [](const standin::LogLine& line) {
        return line.severity == XSI::siErrorMsg;
    });
}

} // namespace tessarin_host
