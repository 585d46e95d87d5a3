// What the host showed during one run of the command on one object, and
// what the command left selected.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standin.h"
#include "xsi_value.h"

namespace tessarin_host {

struct RunRecord {
    std::vector<standin::LogLine> log;
    // The last message box of the run, if it showed any.
    std::optional<standin::MessageBoxRecord> messageBox;
    // The script texts that the host received, in order.
    std::vector<std::wstring> scripts;
    // The edges of the object that are selected after the run, ascending,
    // each once; empty when the selection is not the object's edges.
    std::vector<int> selectedEdges;
    std::wstring activeTool;
    XSI::CValue returnValue;
    // From the start of the command's run to its return.
    double seconds = 0;
    // The host told the command that the user cancelled it: its scan
    // stopped early, and what it reports is partial.
    bool cancelled = false;

    // The run selected duplicate edges.
    bool FoundDuplicates() const { return !selectedEdges.empty(); }
    // The first error that the host logged during the run; none when it
    // logged none.
    const standin::LogLine* FirstError() const;
    bool LoggedError() const { return FirstError() != nullptr; }
};

// The edges that `run` found doubled: its selected edges when it finished,
// neither cancelled nor with an error logged; none otherwise.
const std::vector<int>& FoundEdges(const RunRecord& run);

} // namespace tessarin_host
