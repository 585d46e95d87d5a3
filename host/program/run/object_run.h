// One run of the command on one object, through the host, and what the host
// showed during it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plugin_names.h"
#include "standin.h"
#include "xsi_ref.h"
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
    // The host logged an error during the run.
    bool LoggedError() const;
};

// The edges that `run` found doubled: its selected edges when it finished,
// neither cancelled nor with an error logged; none otherwise.
const std::vector<int>& FoundEdges(const RunRecord& run);

// Clears the host's records, empties the progress bar's caption and status
// text (so that the bar of this run shows only what this run gives it),
// selects `object` alone and runs the command through the host: with
// `threshold` as its one argument, a text, when given, or else with the
// command's own default. Expects the plug-in loaded and the bar hidden.
RunRecord RunCommandOn(const XSI::CRef& object, const std::optional<std::wstring>& threshold);

} // namespace tessarin_host
