// What the host hands a plug-in's callbacks: the context of a call, and the
// command or menu that a definition callback defines.
#pragma once

#include "xsi_decl.h"
#include "xsi_ref.h"
#include "xsi_siobject.h"
#include "xsi_string.h"
#include "xsi_value.h"

namespace XSI {

class XSISDK_API Context : public SIObject {
public:
    Context(const CRef& ref);
    // The command or menu that the callback is about.
    CRef GetSource() const;
    // "Arguments" holds the arguments of a command run; empty if unknown.
    CValue GetAttribute(const CString& name) const;
    // "ReturnValue" takes the value that a command run returns.
    CStatus PutAttribute(const CString& name, const CValue& value);
};

class XSISDK_API Argument {
public:
    Argument() = default;

private:
    friend class ArgumentArray;
    CRef m_ref;
};

class XSISDK_API ArgumentArray {
public:
    ArgumentArray() = default;
    int GetCount() const;
    Argument Add(const CString& name, const CValue& defaultValue);

private:
    friend class Command;
    CRef m_command;
};

class XSISDK_API Command : public SIObject {
public:
    Command(const CRef& ref);
    CStatus PutDescription(const CString& description);
    CStatus EnableReturnValue(bool enable);
    ArgumentArray GetArguments() const;
};

class XSISDK_API MenuItem {
public:
    MenuItem() = default;

private:
    friend class Menu;
    CRef m_ref;
};

class XSISDK_API Menu : public SIObject {
public:
    Menu(const CRef& ref);
    CStatus AddCommandItem(const CString& label, const CString& command, MenuItem& item);
};

} // namespace XSI
