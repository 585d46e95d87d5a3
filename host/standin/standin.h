// The stand-in host's own side: what a test, or the host program, does and
// sees in the host the way a user of the real host would. The plug-in never
// includes this; it reaches the host through the SDK headers alone. What
// only a test does to the host (damage, failures, a scripted cancel, the
// journal of calls) is in standin_test_controls.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "xsi_geometry.h"
#include "xsi_ref.h"
#include "xsi_value.h"

// Exported by the stand-in SDK library beside the SDK itself.
#define STANDIN_API XSISDK_API

namespace standin {

// A polygon mesh as raw polygon-vertex lists: polygon k has
// polygonSizes[k] corners, listed in polygonVertices after those of the
// polygons before it.
struct MeshData {
    std::vector<XSI::MATH::CVector3> positions;
    std::vector<int> polygonSizes;
    std::vector<int> polygonVertices;
};

struct LogLine {
    int severity;
    std::wstring text;
};

struct MessageBoxRecord {
    int style;
    std::wstring caption;
    std::wstring text;
};

struct ProgressBarView {
    int maximum;
    int value;
    int step;
    bool visible;
    std::wstring caption;
    std::wstring statusText;
};

struct MenuItemView {
    std::wstring label;
    std::wstring command;
};

struct MenuView {
    std::wstring name;
    int anchor;
    bool displayName;
    bool dynamic;
    std::vector<MenuItemView> items;
};

struct ArgumentView {
    std::wstring name;
    XSI::CValue defaultValue;
};

struct CommandView {
    std::wstring name;
    std::wstring scriptName;
    std::wstring description;
    bool returnsValue;
    std::vector<ArgumentView> arguments;
};

struct PluginView {
    std::wstring name;
    std::wstring author;
    std::wstring email;
    std::wstring url;
    int versionMajor;
    int versionMinor;
    std::vector<CommandView> commands;
    std::vector<MenuView> menus;
};

// The parts of the progress bar that can change.
enum class ProgressBarProperty { Maximum, Value, Step, Visible, Caption, StatusText };

// Told of what the host shows, as it shows it: on the host's thread, inside
// the call that changed it, after the change. A method must not throw, since
// it runs inside a plug-in's call to the host.
class HostObserver {
public:
    virtual ~HostObserver() = default;
    // A line has been added to the log.
    virtual void LogLineAdded(const LogLine&) {}
    // The progress bar has changed; ProgressBar() gives what it shows now.
    virtual void ProgressBarChanged(ProgressBarProperty) {}
    // A message box has been shown (and answered).
    virtual void MessageBoxShown(const MessageBoxRecord&) {}
};

// The one observer of the host, or none (null). The host does not own it.
STANDIN_API void SetObserver(HostObserver* observer);

// Forgets the observer, unloads every plug-in, then empties the scene, the
// selection, the log, the message boxes, the scripts, the journal and the
// active tool, puts the progress bar back to rest, and lifts every test
// control: a new host, as at start-up.
STANDIN_API void Reset();

// A new scene: every object is deleted and the selection emptied. Plug-ins,
// the log and the other records, the active tool and the progress bar stay.
// References to the deleted objects designate nothing from then on.
STANDIN_API void ClearScene();

// Forgets the log lines, message boxes, scripts, journal entries and
// answered cancels recorded so far, as a host's history window is cleared;
// nothing else changes.
STANDIN_API void ClearRecords();

// Scene objects. Names lose their control characters (each becomes '_'); a
// full name already in the scene gets the smallest number that makes it new
// appended to the name. A parent is a model made by AddModel, or the scene
// root when no parent is given. Throws std::invalid_argument for an empty
// name or a parent that is not a model.
STANDIN_API XSI::CRef AddModel(const std::wstring& name);
STANDIN_API XSI::CRef AddNull(const std::wstring& name, const XSI::CRef& parent = XSI::CRef());

// Makes an object of type "polymsh" that owns a polygon mesh.
//
// The mesh's edges are numbered from 0 in order of first appearance when
// the polygons are walked in order and each polygon's corners in order
// (corner k to corner k + 1, the last back to the first). A corner pair
// with the same vertex twice makes no edge. Vertex 0 of an edge is its end
// with the lower vertex index, vertex 1 the other, so an edge's direction
// does not depend on the winding of the polygons that use it:
//
//     3---2     polygon {0, 1, 2, 3}: edges 0:(0,1) 1:(1,2) 2:(2,3) 3:(0,3)
//     |   |
//     0---1
//
// Throws std::invalid_argument when a polygon's size is negative, the sizes
// do not add up to the corners given, or a corner names no vertex.
STANDIN_API XSI::CRef AddPolygonMesh(const std::wstring& name, MeshData mesh,
                                     const XSI::CRef& parent = XSI::CRef());

// The number of edges of a polygon mesh object; 0 for anything else.
STANDIN_API int EdgeCount(const XSI::CRef& object);
// Vertex 0 and vertex 1 of each edge of a polygon mesh object, by edge
// index, as the mesh numbers its vertices; empty for anything else. The
// host's own list, not a copy: it holds while the object is in the scene.
STANDIN_API const std::vector<std::array<int, 2>>& MeshEdges(const XSI::CRef& object);

// The objects selected, in order; replaces any selection.
STANDIN_API void SelectObjects(const std::vector<XSI::CRef>& objects);
// The object whose edges are selected, and the edges, ascending, each once.
STANDIN_API XSI::CRef EdgeSelectionObject();
STANDIN_API std::vector<int> SelectedEdges();

STANDIN_API const std::vector<LogLine>& Log();
STANDIN_API const std::vector<MessageBoxRecord>& MessageBoxes();
STANDIN_API ProgressBarView ProgressBar();

// The user presses the progress bar's cancel button. Safe to call from a
// signal handler. Showing the bar anew lifts a button pressed earlier.
STANDIN_API void PressCancel();

// Whether the host has answered a poll of the cancel button
// (IsCancelPressed) with true since the records were last cleared: the
// command that polled was told that the user cancelled it.
STANDIN_API bool CancelAnswered();

// Loads a plug-in library as the host does: opens it, calls XSILoadPlugin
// with a registrar, then defines each registered command through
// <command>_Init and fills each registered menu through <menu>_Init, all
// found by name. An empty path loads the running program itself, for
// programs that are linked with a plug-in's code and export its entry
// points. Returns the plug-in's name; throws std::runtime_error that names
// the library and what went wrong.
STANDIN_API std::wstring LoadPlugin(const std::string& path);
// Calls the plug-in's XSIUnloadPlugin, forgets its commands and menus and
// closes its library. Unknown names are ignored.
STANDIN_API void UnloadPlugin(const std::wstring& name);
STANDIN_API std::vector<PluginView> Plugins();

// Runs a command by name as a script or a menu would: missing arguments
// take the defaults that the command's definition gave. Returns the value
// the command returned; `status` receives the callback's status. An unknown
// command is an error that the host logs.
STANDIN_API XSI::CValue RunCommand(const std::wstring& name, const XSI::CValueArray& arguments,
                                   XSI::CStatus* status = nullptr);
// Runs the command of a menu's item, found by its label.
STANDIN_API XSI::CValue RunMenuItem(const std::wstring& menu, const std::wstring& label);

// The tool that the last tool command made active; empty at first.
STANDIN_API std::wstring ActiveTool();
// Every script text that the host received, in order.
STANDIN_API const std::vector<std::wstring>& Scripts();

} // namespace standin
