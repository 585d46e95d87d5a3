#include "plugin_entry_points.h"
#include "plugin_names.h"
#include "xsi_application.h"

// The menu anchor point under which the host places the plug-in's menu.
static constexpr int kMenuAnchor = 17;

XSIPLUGINCALLBACK XSI::CStatus XSILoadPlugin(XSI::PluginRegistrar& in_reg) {
    try {
        in_reg.PutAuthor(L"Ostmere");
        in_reg.PutName(kPluginName);
        in_reg.PutEmail(L"");
        in_reg.PutURL(L"");
        in_reg.PutVersion(1, 0);
        in_reg.RegisterCommand(kCommandName, kCommandName);
        in_reg.RegisterMenu(kMenuAnchor, kMenuName, false, false);
    } catch (...) {
        // Nothing may reach the host; it shows what was registered.
    }
    return XSI::CStatus::OK;
}

XSIPLUGINCALLBACK XSI::CStatus XSIUnloadPlugin(XSI::PluginRegistrar& in_reg) {
    try {
        XSI::Application().LogMessage(in_reg.GetName() + L" has been unloaded.", XSI::siVerboseMsg);
    } catch (...) {
        // Nothing may reach the host.
    }
    return XSI::CStatus::OK;
}
