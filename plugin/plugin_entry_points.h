// The five entry points that the host finds in the library by name; nothing
// else leaves it (exports.map, Tessarin.def). The load and unload entry
// points are in load_plugin.cpp, the two definitions in
// command_definitions.cpp; the command's run, Tessarin_Execute, is with the
// rest of the run in command/tessarin_execute.cpp.
#pragma once

#include "xsi_decl.h"
#include "xsi_pluginregistrar.h"
#include "xsi_ref.h"

// Gives the host the plug-in's identity and registers the command and menu.
XSIPLUGINCALLBACK XSI::CStatus XSILoadPlugin(XSI::PluginRegistrar& in_reg);
// Logs that the plug-in has been unloaded.
XSIPLUGINCALLBACK XSI::CStatus XSIUnloadPlugin(XSI::PluginRegistrar& in_reg);
// Defines the command: no description, a return value, one argument
// "Threshold" whose default is the text "0.001".
XSIPLUGINCALLBACK XSI::CStatus Tessarin_Init(XSI::CRef& in_ctxt);
// Fills the menu with one item that runs the command.
XSIPLUGINCALLBACK XSI::CStatus Tessarin_Menu_Init(XSI::CRef& in_ctxt);
// Runs the command on the first selected object. Always returns status OK
// and the return value true; whatever goes wrong is logged.
XSIPLUGINCALLBACK XSI::CStatus Tessarin_Execute(XSI::CRef& in_ctxt);
