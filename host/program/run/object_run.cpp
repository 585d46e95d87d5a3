#include "object_run.h"

#include <chrono>

#include "plugin_names.h"
#include "xsi_decl.h"
#include "xsi_siobject.h"
#include "xsi_uitoolkit.h"

namespace tessarin_host {

RunRecord RunCommandOn(const XSI::CRef& object, const std::optional<std::wstring>& threshold) {
    using Clock = std::chrono::steady_clock;
    {
        XSI::ProgressBar bar = XSI::UIToolkit().GetProgressBar();
        bar.PutCaption(XSI::CString());
        bar.PutStatusText(XSI::CString());
    }
    standin::ClearRecords();
    standin::SelectObjects({object});
    XSI::CValueArray arguments;
    if (threshold) {
        arguments.Add(XSI::CValue(threshold->c_str()));
    }
    RunRecord record;
    const Clock::time_point start = Clock::now();
    record.returnValue = standin::RunCommand(kCommandName, arguments);
    record.seconds = std::chrono::duration<double>(Clock::now() - start).count();

    record.log = standin::Log();
    if (!standin::MessageBoxes().empty()) {
        record.messageBox = standin::MessageBoxes().back();
    }
    record.scripts = standin::Scripts();
    // Full names are unique in the scene.
    XSI::SIObject selected(standin::EdgeSelectionObject());
    if (selected.IsValid() && selected.GetFullName() == XSI::SIObject(object).GetFullName()) {
        record.selectedEdges = standin::SelectedEdges();
    }
    record.activeTool = standin::ActiveTool();
    record.cancelled = standin::CancelAnswered();
    // All of it is in the record now: the host's own records of the run
    // (the selection script of a 1M-edge mesh takes 3 MB) are let go.
    standin::ClearRecords();
    return record;
}

} // namespace tessarin_host
