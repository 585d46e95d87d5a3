// The stand-in host's state and the way references resolve into it. Shared
// by the stand-in's own sources only.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "standin.h"
#include "test_controls/standin_test_controls.h"
#include "xsi_pluginregistrar.h"
#include "xsi_ref.h"
#include "xsi_value.h"

namespace standin {

enum class RefKind : int {
    None = 0,
    Object,      // item unused
    Primitive,   // the object's active primitive
    Geometry,    // the primitive's geometry
    Edge,        // item: the edge index
    Vertex,      // item: the vertex index
    EdgeArray,   // the mesh's edges, as a CRefArray owner
    ProgressBar, // the host's one bar
    UIToolkit,
    Registrar,  // object: the plug-in's slot
    PluginItem, // object: the plug-in's slot
    Command,    // object: the command's slot
    Argument,   // object: the command's slot; item: the argument's position
    Menu,       // object: the menu's slot
    MenuItem,   // object: the menu's slot; item: the item's position
    Context,    // object: the context's slot
};

struct Mesh {
    std::vector<XSI::MATH::CVector3> positions;
    // Vertex 0 and vertex 1 of each edge, by edge index.
    std::vector<std::array<int, 2>> edges;
    // Edges that give fewer than their two vertices, with how many they give.
    std::unordered_map<int, int> damagedEdges;
};

struct SceneObject {
    unsigned serial;
    std::wstring name;
    std::wstring fullName;
    std::wstring type;
    std::unique_ptr<Mesh> mesh;
};

// What the bar shows and its cancel button; at rest as initialised here.
struct ProgressBarState {
    int maximum = 100;
    int value = 0;
    int step = 1;
    bool visible = false;
    std::wstring caption;
    std::wstring statusText;
    // Lock-free so that a signal handler may press cancel.
    std::atomic<bool> cancelPressed{false};
    // Polls so far, and the count after which cancel is pressed (-1: none).
    long long polls = 0;
    long long cancelAfterPoll = -1;
    // A poll has answered true since the records were last cleared.
    bool cancelAnswered = false;
};

struct ArgumentDefinition {
    std::wstring name;
    XSI::CValue defaultValue;
};

using EntryPoint = XSI::CStatus (*)(XSI::CRef&);
using PluginEntryPoint = XSI::CStatus (*)(XSI::PluginRegistrar&);

struct PluginRecord {
    unsigned serial;
    std::string path;
    void* library;
    bool loaded;
    std::wstring name;
    std::wstring author;
    std::wstring email;
    std::wstring url;
    int versionMajor = 0;
    int versionMinor = 0;
};

struct CommandRecord {
    unsigned serial;
    std::size_t plugin;
    std::wstring name;
    std::wstring scriptName;
    std::wstring description;
    bool returnsValue = false;
    std::vector<ArgumentDefinition> arguments;
    EntryPoint execute = nullptr;
};

struct MenuRecord {
    unsigned serial;
    std::size_t plugin;
    std::wstring name;
    int anchor;
    bool displayName;
    bool dynamic;
    std::vector<MenuItemView> items;
};

// What a callback sees of the call it is in.
struct ContextRecord {
    unsigned serial;
    XSI::CRef source;
    XSI::CValue arguments;
    XSI::CValue returnValue;
};

struct HostState {
    // Serials are never reused, so a reference outlives a Reset harmlessly.
    unsigned nextSerial = 1;
    std::vector<SceneObject> objects;
    std::unordered_map<std::wstring, unsigned> objectByFullName;
    // For a full name that is taken: the number that AddObject tries first
    // to make it new.
    std::unordered_map<std::wstring, int> nextNumberByFullName;

    std::vector<XSI::CRef> selectedObjects;
    XSI::CRef edgeSelectionObject;
    std::vector<int> selectedEdges;

    std::vector<LogLine> log;
    std::vector<MessageBoxRecord> messageBoxes;
    ProgressBarState bar;

    HostObserver* observer = nullptr;

    bool journaling = false;
    std::vector<std::wstring> journal;

    std::wstring activeTool;
    std::vector<std::wstring> scripts;

    // Slots of unloaded plug-ins and their items stay, marked gone, so that
    // references to them stay harmless.
    std::vector<PluginRecord> plugins;
    std::vector<CommandRecord> commands;
    std::vector<MenuRecord> menus;
    std::vector<ContextRecord> contexts;
    bool registrarFails = false;
    // What GetUIToolkit and GetProgressBar throw, as std::runtime_error;
    // empty: nothing.
    std::string toolkitFailure;
    // Depth of plug-in callbacks under way, and the number of host texts,
    // values or arrays of values they may still make before making one fails
    // (-1: none fails).
    int pluginCallDepth = 0;
    long long allocationsBeforeFailure = -1;
};

// The host's state, made on first use, so that the host is up before
// anything asks for it, a plug-in loaded at start-up included. It, and
// what the calls made once per scanned record or walked edge ask of it,
// are inline: out of line, they took the progress bar's million rounds of
// a scan 55 ms instead of 23 here.
inline HostState& Host() {
    static HostState host;
    return host;
}

void Trace(std::wstring entry);
// Whether the journal records: calls made once per scanned record build
// their entry only then, so that a scan of a million records does not pay
// for texts nobody keeps.
inline bool Tracing() {
    return Host().journaling;
}

// Adds a line to the log and tells the observer.
void AddLogLine(int severity, std::wstring text);
// Tells the observer that the progress bar changed.
inline void NotifyProgressBar(ProgressBarProperty changed) {
    if (HostObserver* observer = Host().observer) {
        observer->ProgressBarChanged(changed);
    }
}

// Whether references of this kind designate a scene object, or a facet of
// one (its primitive, geometry, edges, an edge, a vertex) found through the
// object's slot. Every kind is named, so a new kind must be placed.
inline bool IsSceneObjectFacet(RefKind kind) {
    switch (kind) {
    case RefKind::Object:
    case RefKind::Primitive:
    case RefKind::Geometry:
    case RefKind::Edge:
    case RefKind::Vertex:
    case RefKind::EdgeArray:
        return true;
    case RefKind::None:
    case RefKind::ProgressBar:
    case RefKind::UIToolkit:
    case RefKind::Registrar:
    case RefKind::PluginItem:
    case RefKind::Command:
    case RefKind::Argument:
    case RefKind::Menu:
    case RefKind::MenuItem:
    case RefKind::Context:
        return false;
    }
    return false;
}

// The scene object a reference designates, or null when it designates none
// or the object is gone. Defined after StandInRef, below.
inline SceneObject* FindObject(const XSI::CRef& ref);

// The record a reference of that kind designates, or null.
PluginRecord* FindPlugin(const XSI::CRef& ref);
CommandRecord* FindCommand(const XSI::CRef& ref);
MenuRecord* FindMenu(const XSI::CRef& ref);
ContextRecord* FindContext(const XSI::CRef& ref);
// A loaded command by name, or null.
CommandRecord* FindCommandNamed(const std::wstring& name);

std::wstring ToWide(const std::string& text);

// Calls a callback with a new context whose source is `source`, and takes
// what it put as "ReturnValue" when asked to.
XSI::CStatus CallWithContext(const std::string& name, EntryPoint entry, const XSI::CRef& source,
                             const XSI::CValue& arguments, XSI::CValue* returnValue);
void UnloadAllPlugins();

// Called wherever a host text, value or array of values is made: throws
// std::bad_alloc when a failure is due (see FailAllocationAfter). Only
// while failures are asked for does it count, out of line.
void CountTowardsFailure();
inline void CountAllocation() {
    HostState& host = Host();
    if (host.pluginCallDepth > 0 && host.allocationsBeforeFailure >= 0) {
        CountTowardsFailure();
    }
}

} // namespace standin

namespace XSI {

// The stand-in's access to the insides of the SDK's handle types.
struct StandInRef {
    static CRef Make(standin::RefKind kind, unsigned object = 0, unsigned serial = 0,
                     int item = 0) {
        CRef ref;
        ref.m_kind = static_cast<int>(kind);
        ref.m_object = object;
        ref.m_serial = serial;
        ref.m_item = item;
        return ref;
    }
    // The same object, another facet of it.
    static CRef Facet(const CRef& ref, standin::RefKind kind, int item = 0) {
        return Make(kind, ref.m_object, ref.m_serial, item);
    }
    static standin::RefKind Kind(const CRef& ref) {
        return static_cast<standin::RefKind>(ref.m_kind);
    }
    static unsigned Object(const CRef& ref) { return ref.m_object; }
    static unsigned Serial(const CRef& ref) { return ref.m_serial; }
    static int Item(const CRef& ref) { return ref.m_item; }
    static void Fill(CRefArray& array, const CRef& owner, int count) {
        array.m_owner = owner;
        array.m_count = count;
    }
};

} // namespace XSI

namespace standin {

// The slot and serial check alone, inline: the mesh walk resolves five
// references per edge.
inline SceneObject* FindObject(const XSI::CRef& ref) {
    using XSI::StandInRef;
    HostState& host = Host();
    unsigned slot = StandInRef::Object(ref);
    if (!IsSceneObjectFacet(StandInRef::Kind(ref)) || slot >= host.objects.size() ||
        host.objects[slot].serial != StandInRef::Serial(ref)) {
        return nullptr;
    }
    return &host.objects[slot];
}

} // namespace standin
