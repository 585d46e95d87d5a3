// Loading and unloading plug-ins, and what they register.
#include <stdexcept>

#include "host_state.h"
#include "library.h"
#include "xsi_application.h"
#include "xsi_context.h"
#include "xsi_pluginregistrar.h"

namespace standin {

using XSI::StandInRef;

// Widens byte by byte without decoding, so the result has one character for each byte of `text`.
// ASCII comes through unchanged.
std::wstring ToWide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// A reference names a record by slot and serial, and both must fit. A slot can be used again: if a
// context with serial 7 sat in slot 0 and the next call puts serial 8 there, a reference kept from
// the first call finds null instead of the wrong record. The pointer returned goes into the vector
// and lasts only until that vector grows.
template <typename Record>
static Record* FindIn(std::vector<Record>& records, const XSI::CRef& ref, RefKind kind) {
    unsigned slot = StandInRef::Object(ref);
    // The range test has to come before the serial test, which indexes with `slot`.
    if (StandInRef::Kind(ref) != kind || slot >= records.size() ||
        records[slot].serial != StandInRef::Serial(ref)) {
        return nullptr;
    }
    return &records[slot];
}

// Unloading leaves the record and its serial in place and only clears `loaded`, so the serial
// alone would not reject a reference to an unloaded plug-in.
PluginRecord* FindPlugin(const XSI::CRef& ref) {
    PluginRecord* plugin = FindIn(Host().plugins, ref, RefKind::Registrar);
    return plugin && plugin->loaded ? plugin : nullptr;
}
// No `loaded` test is needed here or for menus: unloading sets the record's serial to 0, so
// references made earlier no longer match.
CommandRecord* FindCommand(const XSI::CRef& ref) {
    return FindIn(Host().commands, ref, RefKind::Command);
}
MenuRecord* FindMenu(const XSI::CRef& ref) {
    return FindIn(Host().menus, ref, RefKind::Menu);
}
// A context is found only while the call it was made for runs; CallWithContext removes it
// afterwards.
ContextRecord* FindContext(const XSI::CRef& ref) {
    return FindIn(Host().contexts, ref, RefKind::Context);
}

// Skips commands whose plug-in is gone, so that their names can be registered again. The match is
// exact, including case.
CommandRecord* FindCommandNamed(const std::wstring& name) {
    for (CommandRecord& command : Host().commands) {
        if (command.serial && command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// Calls a plug-in's entry point. An exception that a plug-in lets escape
// would take a real host down; this one logs it so that tests see it.
template <typename Reference>
static XSI::CStatus CallEntryPoint(const std::string& name, XSI::CStatus (*entry)(Reference&),
                                   Reference& argument) {
    // Counts how deep the host is inside plug-in code. The destructor takes the count back on
    // every way out, and calls that nest add up. As it stands outside the try block, the error
    // lines below are still logged with the count raised.
    struct InPlugin {
        InPlugin() { ++Host().pluginCallDepth; }
        ~InPlugin() { --Host().pluginCallDepth; }
    } inPlugin;
    try {
        XSI::CStatus status = entry(argument);
        Trace(ToWide(name) + L" returned " + std::to_wstring(status.GetCode()));
        return status;
    } catch (const std::exception& error) {
        AddLogLine(XSI::siErrorMsg, ToWide(name + " let an exception escape: " + error.what()));
    } catch (...) {
        AddLogLine(XSI::siErrorMsg, ToWide(name + " let an exception escape"));
    }
    // Reached only after an exception was caught, so the caller sees an escaped exception as an
    // ordinary failure.
    return XSI::CStatus::Fail;
}

// Contexts work as a stack. A call made from within `entry` pushes its own record above this one
// and pops it before it returns, so `slot` still names this call's record afterwards.
XSI::CStatus CallWithContext(const std::string& name, EntryPoint entry, const XSI::CRef& source,
                             const XSI::CValue& arguments, XSI::CValue* returnValue) {
    HostState& host = Host();
    unsigned serial = host.nextSerial++;
    auto slot = static_cast<unsigned>(host.contexts.size());
    host.contexts.push_back({serial, source, arguments, XSI::CValue()});
    XSI::CRef context = StandInRef::Make(RefKind::Context, slot, serial);
    XSI::CStatus status = CallEntryPoint(name, entry, context);
    // Read through the slot, not through a reference taken earlier, because a nested push may have
    // moved the vector's storage. It must also happen before the pop below destroys the record.
    if (returnValue) {
        *returnValue = host.contexts[slot].returnValue;
    }
    host.contexts.pop_back();
    return status;
}

// Gives the form in which names are used to look up symbols. Each character outside ASCII becomes
// one question mark, so two different names can end up with the same narrow form.
static std::string Narrow(const std::wstring& name) {
    std::string narrow;
    for (wchar_t c : name) {
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return narrow;
}

// Opens the library, lets its entry point register commands and menus, then runs their _Init entry
// points and looks up what each command executes. Returns the name the plug-in gave itself, which
// stays empty if it set none. Throws only before a record is made, so a load that throws adds no
// plug-in.
std::wstring LoadPlugin(const std::string& path) {
    std::string error;
    void* library = OpenLibrary(path, error);
    const std::string shown = path.empty() ? std::string("the running program") : path;
    if (!library) {
        throw std::runtime_error("cannot load plug-in " + shown + ": " + error);
    }
    auto load = reinterpret_cast<PluginEntryPoint>(FindSymbol(library, "XSILoadPlugin"));
    if (!load) {
        // No record owns the handle yet, so it has to be closed here before the throw.
        CloseLibrary(library);
        throw std::runtime_error("plug-in " + shown + " has no entry point XSILoadPlugin");
    }
    HostState& host = Host();
    std::size_t slot = host.plugins.size();
    unsigned serial = host.nextSerial++;
    // The record must exist before XSILoadPlugin runs, because each registrar call finds its
    // plug-in through this slot and serial. Unloading never removes the record, so the slot stays
    // a valid owner index for commands and menus.
    host.plugins.push_back({serial, path, library, true, L"", L"", L"", L""});
    XSI::PluginRegistrar registrar(
        StandInRef::Make(RefKind::Registrar, static_cast<unsigned>(slot), serial));
    // A failing status or an escaped exception does not end the load; whatever was registered by
    // then is still set up below.
    CallEntryPoint("XSILoadPlugin", load, registrar);

    // Goes by index and reads the size anew each round, since an _Init entry point runs inside the
    // loop and a registration made there could move the vector. A command added that way is
    // reached too.
    for (std::size_t c = 0; c < host.commands.size(); ++c) {
        if (host.commands[c].plugin != slot || !host.commands[c].serial) {
            continue;
        }
        std::string name = Narrow(host.commands[c].name);
        XSI::CRef command =
            StandInRef::Make(RefKind::Command, static_cast<unsigned>(c), host.commands[c].serial);
        // The entry points are found by name: a command called Export has Export_Init and
        // Export_Execute. The first is optional and is passed over without a message.
        if (auto init = reinterpret_cast<EntryPoint>(FindSymbol(library, name + "_Init"))) {
            CallWithContext(name + "_Init", init, command, XSI::CValue(), nullptr);
        }
        host.commands[c].execute =
            reinterpret_cast<EntryPoint>(FindSymbol(library, name + "_Execute"));
        // The command stays registered with a null `execute`; only the log tells of it here.
        if (!host.commands[c].execute) {
            AddLogLine(XSI::siErrorMsg, L"The command " + host.commands[c].name +
                                            L" has no entry point " + ToWide(name) + L"_Execute");
        }
    }
    // Menus need no _Execute, so only an optional _Init is looked up, with the menu itself as the
    // context's source.
    for (std::size_t m = 0; m < host.menus.size(); ++m) {
        if (host.menus[m].plugin != slot || !host.menus[m].serial) {
            continue;
        }
        std::string name = Narrow(host.menus[m].name);
        XSI::CRef menu =
            StandInRef::Make(RefKind::Menu, static_cast<unsigned>(m), host.menus[m].serial);
        if (auto init = reinterpret_cast<EntryPoint>(FindSymbol(library, name + "_Init"))) {
            CallWithContext(name + "_Init", init, menu, XSI::CValue(), nullptr);
        }
    }
    return host.plugins[slot].name;
}

// Unloads the first loaded plug-in of that name and then stops; an unknown name does nothing. The
// plug-in's own unload code runs first, while its registrar still resolves, and the library is
// closed last because that code lives in it.
void UnloadPlugin(const std::wstring& name) {
    HostState& host = Host();
    for (std::size_t slot = 0; slot < host.plugins.size(); ++slot) {
        PluginRecord& plugin = host.plugins[slot];
        if (!plugin.loaded || plugin.name != name) {
            continue;
        }
        // Copied because `plugin` would dangle if the entry point below made the plug-in list
        // grow. For the same reason the record is reached by slot after that call.
        void* library = plugin.library;
        XSI::PluginRegistrar registrar(
            StandInRef::Make(RefKind::Registrar, static_cast<unsigned>(slot), plugin.serial));
        if (auto unload =
                reinterpret_cast<PluginEntryPoint>(FindSymbol(library, "XSIUnloadPlugin"))) {
            CallEntryPoint("XSIUnloadPlugin", unload, registrar);
        }
        // Serial 0 marks a record as retired. Erasing it instead would shift the later ones and
        // make references to them point at the wrong slot.
        for (CommandRecord& command : host.commands) {
            if (command.plugin == slot) {
                command.serial = 0;
            }
        }
        for (MenuRecord& menu : host.menus) {
            if (menu.plugin == slot) {
                menu.serial = 0;
            }
        }
        host.plugins[slot].loaded = false;
        CloseLibrary(library);
        return;
    }
}

void UnloadAllPlugins() {
    for (std::size_t slot = 0; slot < Host().plugins.size(); ++slot) {
        if (Host().plugins[slot].loaded) {
            std::wstring name = Host().plugins[slot].name;
            // Lower slots are unloaded by now, so the first match by name is this slot, even where
            // two plug-ins share a name.
            UnloadPlugin(name);
            // A plug-in whose name changed during unload is still closed.
            if (Host().plugins[slot].loaded) {
                Host().plugins[slot].loaded = false;
                CloseLibrary(Host().plugins[slot].library);
            }
        }
    }
}

// Builds copies, so a view stays usable after its plug-in is unloaded. Unloaded plug-ins and
// retired commands and menus are left out.
std::vector<PluginView> Plugins() {
    HostState& host = Host();
    std::vector<PluginView> views;
    for (std::size_t slot = 0; slot < host.plugins.size(); ++slot) {
        const PluginRecord& plugin = host.plugins[slot];
        if (!plugin.loaded) {
            continue;
        }
        PluginView view{plugin.name,         plugin.author,       plugin.email, plugin.url,
                        plugin.versionMajor, plugin.versionMinor, {},           {}};
        for (const CommandRecord& command : host.commands) {
            if (command.serial && command.plugin == slot) {
                CommandView commandView{command.name,
                                        command.scriptName,
                                        command.description,
                                        command.returnsValue,
                                        {}};
                for (const ArgumentDefinition& argument : command.arguments) {
                    commandView.arguments.push_back({argument.name, argument.defaultValue});
                }
                view.commands.push_back(commandView);
            }
        }
        for (const MenuRecord& menu : host.menus) {
            if (menu.serial && menu.plugin == slot) {
                view.menus.push_back(
                    {menu.name, menu.anchor, menu.displayName, menu.dynamic, menu.items});
            }
        }
        views.push_back(view);
    }
    return views;
}

// While this is set, Registering yields null, so the registrar's Put calls return Fail and its
// Register calls return an empty item.
void FailRegistrarCalls(bool fail) {
    Host().registrarFails = fail;
}

void FailToolkitCalls(const std::string& what) {
    Host().toolkitFailure = what;
}

} // namespace standin

namespace XSI {

using standin::Host;
using standin::RefKind;
using standin::Trace;

PluginRegistrar::PluginRegistrar(const CRef& ref) : SIObject(ref) {}

// The plug-in a registrar call may change, or null when the host refuses.
static standin::PluginRecord* Registering(const CRef& registrar, const std::wstring& call) {
    // Traced before the refusal is decided, so that refused calls show in the trace too.
    Trace(L"PluginRegistrar." + call);
    return Host().registrarFails ? nullptr : standin::FindPlugin(registrar);
}

// Sets one of the plug-in's texts through the registrar.
static CStatus PutPluginText(const CRef& registrar, const wchar_t* call, const CString& text,
                             std::wstring standin::PluginRecord::*field) {
    standin::PluginRecord* plugin =
        Registering(registrar, std::wstring(call) + L" " + text.GetWideString());
    if (!plugin) {
        return CStatus::Fail;
    }
    // The member pointer picks which text to set, which lets name, author, email and URL share one
    // path for tracing and refusal.
    plugin->*field = text.GetWideString();
    return CStatus::OK;
}

// Of the host's objects, only a plug-in takes the name it is given.
CStatus SIObject::PutName(const CString& name) {
    // Any other kind fails here without a trace line.
    if (StandInRef::Kind(m_ref) != RefKind::Registrar) {
        return CStatus::Fail;
    }
    return PutPluginText(m_ref, L"PutName", name, &standin::PluginRecord::name);
}

CStatus PluginRegistrar::PutAuthor(const CString& author) {
    return PutPluginText(m_ref, L"PutAuthor", author, &standin::PluginRecord::author);
}

CStatus PluginRegistrar::PutEmail(const CString& email) {
    return PutPluginText(m_ref, L"PutEmail", email, &standin::PluginRecord::email);
}

CStatus PluginRegistrar::PutURL(const CString& url) {
    return PutPluginText(m_ref, L"PutURL", url, &standin::PluginRecord::url);
}

CStatus PluginRegistrar::PutVersion(int major, int minor) {
    standin::PluginRecord* plugin =
        Registering(m_ref, L"PutVersion " + std::to_wstring(major) + L" " + std::to_wstring(minor));
    if (!plugin) {
        return CStatus::Fail;
    }
    plugin->versionMajor = major;
    plugin->versionMinor = minor;
    return CStatus::OK;
}

PluginItem PluginRegistrar::RegisterCommand(const CString& name, const CString& scriptName) {
    PluginItem item;
    standin::PluginRecord* plugin =
        Registering(m_ref, L"RegisterCommand " + std::wstring(name.GetWideString()) + L" " +
                               scriptName.GetWideString());
    // A name must be unique among the live commands of all plug-ins, not just this one.
    // `scriptName` is not compared.
    if (!plugin || name.IsEmpty() || standin::FindCommandNamed(name.GetWideString())) {
        return item;
    }
    auto& commands = Host().commands;
    // The registrar's slot is stored as the owner, which is how LoadPlugin and UnloadPlugin pick
    // out a plug-in's commands. `execute` stays null until LoadPlugin has looked it up.
    commands.push_back({Host().nextSerial++,
                        StandInRef::Object(m_ref),
                        name.GetWideString(),
                        scriptName.GetWideString(),
                        L"",
                        false,
                        {},
                        nullptr});
    // The item carries the plug-in's slot and serial, not those of the new command.
    item.m_ref =
        StandInRef::Make(RefKind::PluginItem, StandInRef::Object(m_ref), StandInRef::Serial(m_ref));
    return item;
}

PluginItem PluginRegistrar::RegisterMenu(int anchor, const CString& name, bool displayName,
                                         bool dynamic) {
    PluginItem item;
    // The trace line reads, for example, "RegisterMenu 3 Tools true false": anchor, name,
    // `displayName`, `dynamic`.
    standin::PluginRecord* plugin = Registering(
        m_ref, L"RegisterMenu " + std::to_wstring(anchor) + L" " + name.GetWideString() +
                   (displayName ? L" true" : L" false") + (dynamic ? L" true" : L" false"));
    // Unlike commands, menus are not checked for a name already in use, so registering one twice
    // makes two records.
    if (!plugin || name.IsEmpty()) {
        return item;
    }
    Host().menus.push_back({Host().nextSerial++,
                            StandInRef::Object(m_ref),
                            name.GetWideString(),
                            anchor,
                            displayName,
                            dynamic,
                            {}});
    item.m_ref =
        StandInRef::Make(RefKind::PluginItem, StandInRef::Object(m_ref), StandInRef::Serial(m_ref));
    return item;
}

} // namespace XSI
