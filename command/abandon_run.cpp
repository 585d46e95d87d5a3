#include "command_run.h"
#include "run_state.h"

void AbandonRun() noexcept {
    std::vector<std::int32_t>().swap(g_duplicateIndices);
    std::vector<EdgeRecord>().swap(g_edgeList);
    try {
        g_progressBar.PutVisible(false);
    } catch (...) {
        // The log line below still tells the user.
    }
    LogFailure(L"The run was stopped");
}
