// Fuzzes the selection script from both ends: the plug-in writes the script
// for an object named by the input and a list of indices from it, and the
// host's script engine must select exactly those edges of exactly that
// object. Then the raw input itself is run as a script: any text gives
// either a valid selection or a logged script error, never a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "command_run.h"
#include "edge_list_builder.h"
#include "run_state.h"
#include "standin.h"
#include "test_meshes.h"
#include "xsi_application.h"
#include "xsi_siobject.h"

namespace {

constexpr int kEdgeCount = 12;

using testing_meshes::ParallelSegments;

void CheckPluginScript(const std::uint8_t* data, std::size_t size) {
    // The name: the input up to a zero byte, one character per byte; the
    // indices: the bytes after it.
    std::wstring name;
    std::size_t at = 0;
    for (; at < size && data[at] != 0; ++at) {
        name += static_cast<wchar_t>(data[at]);
    }
    if (name.empty()) {
        return;
    }
    standin::Reset();
    XSI::CRef decoy = standin::AddPolygonMesh(L"decoy", ParallelSegments(kEdgeCount));
    XSI::CRef target = standin::AddPolygonMesh(name, ParallelSegments(kEdgeCount));
    XSI::SIObject object(target);
    BuildEdgeList(object);
    std::set<int> expected;
    for (++at; at < size; ++at) {
        int index = data[at] % kEdgeCount;
        g_duplicateIndices.push_back(index);
        expected.insert(index);
    }
    standin::SelectObjects({decoy});
    SelectDuplicateEdges();

    if (g_duplicateIndices.size() < 2) {
        if (!standin::Scripts().empty()) {
            __builtin_trap();
        }
        return;
    }
    std::vector<int> selected = standin::SelectedEdges();
    bool scriptError =
        std::any_of(standin::Log().begin(), standin::Log().end(),
                    [](const standin::LogLine& line) { return line.severity == XSI::siErrorMsg; });
    if (scriptError ||
        XSI::SIObject(standin::EdgeSelectionObject()).GetFullName() != object.GetFullName() ||
        selected != std::vector<int>(expected.begin(), expected.end())) {
        __builtin_trap();
    }
}

void CheckRawScript(const std::uint8_t* data, std::size_t size) {
    standin::Reset();
    XSI::CRef quad = standin::AddPolygonMesh(L"quad", ParallelSegments(kEdgeCount));
    standin::SelectObjects({quad});
    std::wstring code(data, data + size);
    XSI::CScriptErrorDescriptor error =
        XSI::Application().ExecuteScriptCode(code.c_str(), L"VBScript");
    if (error.GetStatus() == XSI::CStatus::OK) {
        std::vector<int> selected = standin::SelectedEdges();
        if (selected.empty() || !std::is_sorted(selected.begin(), selected.end()) ||
            selected.back() >= kEdgeCount || standin::EdgeSelectionObject().IsValid() == false) {
            __builtin_trap();
        }
    } else if (standin::Log().size() != 1 || standin::Log()[0].severity != 2 ||
               XSI::Application().GetSelection().GetCount() != 1 ||
               !standin::SelectedEdges().empty()) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckPluginScript(data, size);
    CheckRawScript(data, size);
    return 0;
}
