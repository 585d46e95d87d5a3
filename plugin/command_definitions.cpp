/*
 * Defines the plug-in's command and its menu when the host calls back: the command gets a return
 * value and a threshold argument with a default, the menu an item that runs it. Both callbacks
 * return OK in any case they return.
 */
#include "plugin_entry_points.h"
#include "plugin_names.h"
#include "registration_step.h"
#include "xsi_context.h"

XSIPLUGINCALLBACK XSI::CStatus Tessarin_Init(XSI::CRef& in_ctxt) {
    try {
        XSI::Context context(in_ctxt);
        XSI::Command command(context.GetSource());
        MakeStep([&] { command.PutDescription(L""); });
        MakeStep([&] { command.EnableReturnValue(true); });
        // One step, since adding needs the list.
        MakeStep([&] {
            XSI::ArgumentArray arguments = command.GetArguments();
            arguments.Add(kThresholdArgument, XSI::CValue(kDefaultThreshold));
        });
    } catch (...) {
        // Without the command in hand no step can be made; nothing may
        // reach the host.
    }
    return XSI::CStatus::OK;
}

XSIPLUGINCALLBACK XSI::CStatus Tessarin_Menu_Init(XSI::CRef& in_ctxt) {
    MakeStep([&] {
        XSI::Context context(in_ctxt);
        XSI::Menu menu(context.GetSource());
        XSI::MenuItem item;
        menu.AddCommandItem(kCommandName, kCommandName, item);
    });
    return XSI::CStatus::OK;
}
