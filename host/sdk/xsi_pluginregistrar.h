// What a plug-in registers with the host when it is loaded.
#pragma once

#include "xsi_decl.h"
#include "xsi_ref.h"
#include "xsi_siobject.h"
#include "xsi_string.h"

namespace XSI {

class XSISDK_API PluginItem {
public:
    PluginItem() = default;

private:
    friend class PluginRegistrar;
    CRef m_ref;
};

// The registrar is an SIObject: its name is the plug-in's name.
class XSISDK_API PluginRegistrar : public SIObject {
public:
    PluginRegistrar(const CRef& ref);
    CStatus PutAuthor(const CString& author);
    CStatus PutEmail(const CString& email);
    CStatus PutURL(const CString& url);
    CStatus PutVersion(int major, int minor);
    PluginItem RegisterCommand(const CString& name, const CString& scriptName);
    PluginItem RegisterMenu(int anchor, const CString& name, bool displayName, bool dynamic);
};

} // namespace XSI
