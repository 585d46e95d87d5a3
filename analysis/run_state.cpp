#include "run_state.h"

#include "xsi_application.h"

double g_threshold = 0.001;
std::int32_t g_edgeCount = 0;
std::int64_t g_matchCount = 0;

namespace {

// The host's toolkit and its progress bar, taken as the library is loaded.
// What the host throws here would escape into its loader: the handle is
// then left unset, as a host that gives none leaves it.
XSI::UIToolkit TakeUIToolkit() noexcept {
    try {
        return XSI::Application().GetUIToolkit();
    } catch (...) {
        return XSI::UIToolkit();
    }
}

XSI::ProgressBar TakeProgressBar(const XSI::UIToolkit& toolkit) noexcept {
    try {
        return toolkit.GetProgressBar();
    } catch (...) {
        return XSI::ProgressBar();
    }
}

} // namespace

// The objects, in the order in which they are made at load.
XSI::CString g_targetFullName;
XSI::UIToolkit g_uiToolkit = TakeUIToolkit();
XSI::ProgressBar g_progressBar = TakeProgressBar(g_uiToolkit);
std::vector<EdgeRecord> g_edgeList;
std::vector<std::int32_t> g_duplicateIndices;
XSI::X3DObject g_targetObject;
XSI::PolygonMesh g_targetMesh;
