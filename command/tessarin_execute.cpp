// The command's execute callback.
#include "command_run.h"
#include "plugin_entry_points.h"
#include "run_state.h"
#include "xsi_application.h"
#include "xsi_context.h"
#include "xsi_value.h"

// The threshold of this call, from argument 0, or the default when the
// caller gave no argument at all. False when it is not a number.
static bool ReadThreshold(const XSI::CValueArray& arguments, XSI::CValue& threshold) {
    threshold = arguments.GetCount() > 0 ? arguments[0] : XSI::CValue(kDefaultThreshold);
    return threshold.ChangeType(XSI::CValue::siDouble) == XSI::CStatus::OK;
}

static void ExamineSelection() {
    XSI::Application application;
    XSI::Selection selection = application.GetSelection();
    if (selection.GetCount() > 0) {
        XSI::SIObject object(selection[0]);
        if (object.GetType() == L"polymsh") {
            RunDuplicateSearch(object);
            return;
        }
    }
    application.LogMessage(L"Tessarin :: No Polygon Mesh Selected", XSI::siInfoMsg);
}

XSIPLUGINCALLBACK XSI::CStatus Tessarin_Execute(XSI::CRef& in_ctxt) {
    try {
        XSI::Context context(in_ctxt);
        XSI::CValueArray arguments = context.GetAttribute(L"Arguments");
        XSI::CValue threshold;
        bool thresholdIsNumber = ReadThreshold(arguments, threshold);
        if (thresholdIsNumber) {
            g_threshold = threshold;
        }
        XSI::Application().LogMessage(L"Tessarin_Execute called", XSI::siVerboseMsg);
        if (thresholdIsNumber) {
            ExamineSelection();
        } else {
            // Running with a threshold of 0 would report a clean mesh.
            XSI::Application().LogMessage(L"Tessarin :: Threshold is not a number: \"" +
                                              XSI::CString(threshold) + L"\"",
                                          XSI::siErrorMsg);
        }
        context.PutAttribute(L"ReturnValue", true);
    } catch (...) {
        AbandonRun();
        try {
            XSI::Context(in_ctxt).PutAttribute(L"ReturnValue", true);
        } catch (...) {
            // Nothing may reach the host; the run is already reported.
        }
    }
    return XSI::CStatus::OK;
}
