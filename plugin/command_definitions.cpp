#include "plugin_entry_points.h"
#include "plugin_names.h"
#include "xsi_context.h"

XSIPLUGINCALLBACK XSI::CStatus Tessarin_Init(XSI::CRef& in_ctxt) {
    try {
        XSI::Context context(in_ctxt);
        XSI::Command command(context.GetSource());
        command.PutDescription(L"");
        command.EnableReturnValue(true);
        XSI::ArgumentArray arguments = command.GetArguments();
        arguments.Add(kThresholdArgument, XSI::CValue(kDefaultThreshold));
    } catch (...) {
        // Nothing may reach the host; it shows the command as defined so far.
    }
    return XSI::CStatus::OK;
}

XSIPLUGINCALLBACK XSI::CStatus Tessarin_Menu_Init(XSI::CRef& in_ctxt) {
    try {
        XSI::Context context(in_ctxt);
        XSI::Menu menu(context.GetSource());
        XSI::MenuItem item;
        menu.AddCommandItem(kCommandName, kCommandName, item);
    } catch (...) {
        // Nothing may reach the host; it shows the menu as filled so far.
    }
    return XSI::CStatus::OK;
}
