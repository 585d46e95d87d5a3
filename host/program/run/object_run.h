// One run of the command on one object, through the host, and what the host
// showed during it.
#pragma once

#include <optional>
#include <string>

#include "run_record.h"
#include "xsi_ref.h"

namespace tessarin_host {

// Clears the host's records, empties the progress bar's caption and status
// text (so that the bar of this run shows only what this run gives it),
// selects `object` alone and runs the command through the host: with
// `threshold` as its one argument, a text, when given, or else with the
// command's own default. Expects the plug-in loaded and the bar hidden.
RunRecord RunCommandOn(const XSI::CRef& object, const std::optional<std::wstring>& threshold);

} // namespace tessarin_host
