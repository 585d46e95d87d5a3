// The host application: log, selection, commands and scripts.
#pragma once

#include "xsi_decl.h"
#include "xsi_ref.h"
#include "xsi_string.h"
#include "xsi_uitoolkit.h"
#include "xsi_value.h"

namespace XSI {

// The host's current selection, in its order.
class XSISDK_API Selection {
public:
    int GetCount() const;
    // Out of range: an invalid reference.
    CRef operator[](int index) const;
};

// What went wrong in a script, if anything.
class XSISDK_API CScriptErrorDescriptor {
public:
    CScriptErrorDescriptor() = default;
    CScriptErrorDescriptor(CStatus status, const CString& description);
    CStatus GetStatus() const { return m_status; }
    const CString& GetDescription() const { return m_description; }

private:
    CStatus m_status;
    CString m_description;
};

class XSISDK_API Application {
public:
    CStatus LogMessage(const CString& text, siSeverityType severity = siInfoMsg) const;
    Selection GetSelection() const;
    UIToolkit GetUIToolkit() const;
    CStatus ExecuteCommand(const CString& name, const CValueArray& arguments,
                           CValue& returnValue) const;
    CScriptErrorDescriptor ExecuteScriptCode(const CString& code, const CString& language) const;
};

} // namespace XSI
