// The command's execute callback.
#include <cmath>
#include <optional>

#include "command_run.h"
#include "plugin_entry_points.h"
#include "run_state.h"
#include "xsi_application.h"
#include "xsi_context.h"
#include "xsi_value.h"

// The number that the argument stands for, or none when it stands for no
// number. NaN counts as none, since no edge matches under it and a run
// would report every mesh clean; infinity is a number.
static std::optional<double> ThresholdOf(const XSI::CValue& argument) {
    XSI::CValue number = argument;
    if (number.ChangeType(XSI::CValue::siDouble) != XSI::CStatus::OK ||
        std::isnan(static_cast<double>(number))) {
        return std::nullopt;
    }
    return static_cast<double>(number);
}

// A run on the first selected object, when it is a polygon mesh. A failure
// inside the run ends it cleanly here; one before it goes to the caller.
static void ExamineSelection() {
    XSI::Application application;
    XSI::Selection selection = application.GetSelection();
    if (selection.GetCount() > 0) {
        XSI::SIObject object(selection[0]);
        if (object.GetType() == L"polymsh") {
            try {
                RunDuplicateSearch(object);
            } catch (...) {
                AbandonRun();
            }
            return;
        }
    }
    application.LogMessage(L"Tessarin :: No Polygon Mesh Selected", XSI::siInfoMsg);
}

// The command returns true on every path. A failure to say so is logged,
// and the value put once more.
static void PutReturnValue(XSI::CRef& in_ctxt) noexcept {
    try {
        XSI::Context(in_ctxt).PutAttribute(L"ReturnValue", true);
    } catch (...) {
        LogFailure(L"Setting the return value failed");
        try {
            XSI::Context(in_ctxt).PutAttribute(L"ReturnValue", true);
        } catch (...) {
            // Nothing may reach the host; the failure is logged.
        }
    }
}

XSIPLUGINCALLBACK XSI::CStatus Tessarin_Execute(XSI::CRef& in_ctxt) {
    try {
        XSI::Context context(in_ctxt);
        XSI::CValueArray arguments = context.GetAttribute(L"Arguments");
        // Argument 0, or the default when the caller gave no argument at all.
        XSI::CValue argument =
            arguments.GetCount() > 0 ? arguments[0] : XSI::CValue(kDefaultThreshold);
        std::optional<double> threshold = ThresholdOf(argument);
        if (threshold) {
            g_threshold = *threshold;
        }
        XSI::Application().LogMessage(L"Tessarin_Execute called", XSI::siVerboseMsg);
        if (threshold) {
            ExamineSelection();
        } else {
            // Running with a threshold of 0 would report a clean mesh.
            XSI::Application().LogMessage(L"Tessarin :: Threshold is not a number: \"" +
                                              XSI::CString(argument) + L"\"",
                                          XSI::siErrorMsg);
        }
    } catch (...) {
        // Outside a run, whose own failures end it inside ExamineSelection:
        // what the last run left stays.
        LogFailure(L"The command failed");
    }
    PutReturnValue(in_ctxt);
    return XSI::CStatus::OK;
}
