// Commands: the host's own, and those that plug-ins define and run.
#include "host_state.h"
#include "xsi_application.h"
#include "xsi_context.h"

namespace standin {

using XSI::StandInRef;

static const wchar_t kEdgeSelectionTool[] = L"EdgeSelTool";

// Looks the command up by name, completes its arguments from the declared defaults and calls its
// entry point in a new context. `status` may be null. An unknown name is logged and gives an empty
// value.
XSI::CValue RunCommand(const std::wstring& name, const XSI::CValueArray& arguments,
                       XSI::CStatus* status) {
    HostState& host = Host();
    CommandRecord* command = FindCommandNamed(name);
    // A command that is registered but has no entry point is reported as unknown too.
    if (!command || !command->execute) {
        AddLogLine(XSI::siErrorMsg, L"Unknown command: " + name);
        if (status) {
            *status = XSI::CStatus::MemberNotFound;
        }
        return XSI::CValue();
    }
    XSI::CValueArray complete;
    // Arguments match by position. With two declared and one given, the callback gets the given
    // one and the second's default; with three given it gets all three, the last added by the loop
    // below.
    for (std::size_t k = 0; k < command->arguments.size(); ++k) {
        int position = static_cast<int>(k);
        complete.Add(position < arguments.GetCount() ? arguments[position]
                                                     : command->arguments[k].defaultValue);
    }
    for (int extra = static_cast<int>(command->arguments.size()); extra < arguments.GetCount();
         ++extra) {
        complete.Add(arguments[extra]);
    }
    // The slot is the record's position in the vector; paired with the serial it makes a reference
    // that FindCommand can resolve inside the callback.
    auto slot = static_cast<unsigned>(command - host.commands.data());
    XSI::CRef source = StandInRef::Make(RefKind::Command, slot, command->serial);
    // Read before the call, because `command` points into a vector: if the callback caused
    // commands to be added, the storage could move and leave the pointer dangling.
    bool returnsValue = command->returnsValue;
    XSI::CValue returned;
    XSI::CStatus result =
        CallWithContext(std::string(name.begin(), name.end()) + "_Execute", command->execute,
                        source, XSI::CValue(complete), &returned);
    if (status) {
        *status = result;
    }
    // A value put by a command that did not enable its return value is dropped.
    return returnsValue ? returned : XSI::CValue();
}

XSI::CValue RunMenuItem(const std::wstring& menu, const std::wstring& label) {
    for (const MenuRecord& record : Host().menus) {
        // A serial of 0 marks a slot whose menu is gone. Several menus may share a name, so the
        // search goes on to the next one when the label is not found.
        if (!record.serial || record.name != menu) {
            continue;
        }
        for (const MenuItemView& item : record.items) {
            if (item.label == label) {
                // Returns straight from the loop, so the iterators are not used again after the
                // callback has run.
                return RunCommand(item.command, XSI::CValueArray());
            }
        }
    }
    AddLogLine(XSI::siErrorMsg, L"No menu item " + label + L" in menu " + menu);
    return XSI::CValue();
}

std::wstring ActiveTool() {
    return Host().activeTool;
}

} // namespace standin

namespace XSI {

using standin::Host;
using standin::RefKind;
using standin::Trace;

CStatus Application::ExecuteCommand(const CString& name, const CValueArray& arguments,
                                    CValue& returnValue) const {
    Trace(L"Application.ExecuteCommand " + std::wstring(name.GetWideString()));
    // Handled before the lookup, so a plug-in command of this name is not reached through here. It
    // only records the active tool.
    if (name == L"ActivateEdgeSelTool") {
        Host().activeTool = standin::kEdgeSelectionTool;
        returnValue = CValue();
        return CStatus::OK;
    }
    CStatus status;
    // The return value is overwritten even when the command fails; for an unknown command it
    // becomes empty.
    returnValue = standin::RunCommand(name.GetWideString(), arguments, &status);
    return status;
}

Context::Context(const CRef& ref) : SIObject(ref) {}

CRef Context::GetSource() const {
    standin::ContextRecord* context = standin::FindContext(m_ref);
    return context ? context->source : CRef();
}

CValue Context::GetAttribute(const CString& name) const {
    standin::ContextRecord* context = standin::FindContext(m_ref);
    if (context && name == L"Arguments") {
        return context->arguments;
    }
    return CValue();
}

CStatus Context::PutAttribute(const CString& name, const CValue& value) {
    standin::ContextRecord* context = standin::FindContext(m_ref);
    // A context that no longer resolves and an attribute other than ReturnValue give the same
    // status.
    if (!context || name != L"ReturnValue") {
        return CStatus::InvalidArgument;
    }
    // Kept in the context's record, from which CallWithContext takes it for RunCommand.
    context->returnValue = value;
    return CStatus::OK;
}

Command::Command(const CRef& ref) : SIObject(ref) {}

CStatus Command::PutDescription(const CString& description) {
    standin::CommandRecord* command = standin::FindCommand(m_ref);
    if (!command) {
        return CStatus::Fail;
    }
    command->description = description.GetWideString();
    return CStatus::OK;
}

CStatus Command::EnableReturnValue(bool enable) {
    standin::CommandRecord* command = standin::FindCommand(m_ref);
    if (!command) {
        return CStatus::Fail;
    }
    command->returnsValue = enable;
    return CStatus::OK;
}

// The array holds a reference to the command, not a copy of its arguments, so additions through it
// reach the record itself. For a command that is gone it stays unbound and counts 0.
ArgumentArray Command::GetArguments() const {
    ArgumentArray arguments;
    if (standin::FindCommand(m_ref)) {
        arguments.m_command = m_ref;
    }
    return arguments;
}

int ArgumentArray::GetCount() const {
    standin::CommandRecord* command = standin::FindCommand(m_command);
    return command ? static_cast<int>(command->arguments.size()) : 0;
}

Argument ArgumentArray::Add(const CString& name, const CValue& defaultValue) {
    Argument argument;
    standin::CommandRecord* command = standin::FindCommand(m_command);
    if (!command) {
        return argument;
    }
    command->arguments.push_back({name.GetWideString(), defaultValue});
    // The new argument is the last, so its position is the size less one: the second argument
    // added gets item 1.
    argument.m_ref = StandInRef::Facet(m_command, RefKind::Argument,
                                       static_cast<int>(command->arguments.size()) - 1);
    return argument;
}

Menu::Menu(const CRef& ref) : SIObject(ref) {}

// The command is stored by name and looked up only when the item is run, so it need not be
// registered yet. `item` is left as it was on failure.
CStatus Menu::AddCommandItem(const CString& label, const CString& command, MenuItem& item) {
    standin::MenuRecord* menu = standin::FindMenu(m_ref);
    if (!menu) {
        return CStatus::Fail;
    }
    menu->items.push_back({label.GetWideString(), command.GetWideString()});
    item.m_ref =
        StandInRef::Facet(m_ref, RefKind::MenuItem, static_cast<int>(menu->items.size()) - 1);
    return CStatus::OK;
}

} // namespace XSI
