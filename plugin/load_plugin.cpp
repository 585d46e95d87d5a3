/*
 * Gives the host the plug-in's identity, its command and its menu, and logs a line on unloading.
 * Each host call is a MakeStep of its own, so one that throws leaves the later ones to run, and
 * both entry points return OK either way.
 */
#include "plugin_entry_points.h"
#include "plugin_names.h"
#include "registration_step.h"
#include "xsi_application.h"

// The menu anchor point under which the host places the plug-in's menu.
static constexpr int kMenuAnchor = 17;

XSIPLUGINCALLBACK XSI::CStatus XSILoadPlugin(XSI::PluginRegistrar& in_reg) {
    MakeStep([&] { in_reg.PutAuthor(L"Ostmere"); });
    MakeStep([&] { in_reg.PutName(kPluginName); });
    MakeStep([&] { in_reg.PutEmail(L""); });
    MakeStep([&] { in_reg.PutURL(L""); });
    MakeStep([&] { in_reg.PutVersion(1, 0); });
    MakeStep([&] { in_reg.RegisterCommand(kCommandName, kCommandName); });
    MakeStep([&] { in_reg.RegisterMenu(kMenuAnchor, kMenuName, false, false); });
    return XSI::CStatus::OK;
}

XSIPLUGINCALLBACK XSI::CStatus XSIUnloadPlugin(XSI::PluginRegistrar& in_reg) {
    MakeStep([&] {
        XSI::Application().LogMessage(in_reg.GetName() + L" has been unloaded.", XSI::siVerboseMsg);
    });
    return XSI::CStatus::OK;
}
