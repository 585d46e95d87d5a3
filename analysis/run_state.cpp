#include "run_state.h"

#include "xsi_application.h"

double g_threshold = 0.001;
std::int32_t g_edgeCount = 0;
std::int64_t g_matchCount = 0;

// The objects, in the order in which they are made at load.
XSI::CString g_targetFullName;
XSI::UIToolkit g_uiToolkit = XSI::Application().GetUIToolkit();
XSI::ProgressBar g_progressBar = g_uiToolkit.GetProgressBar();
std::vector<EdgeRecord> g_edgeList;
std::vector<std::int32_t> g_duplicateIndices;
XSI::X3DObject g_targetObject;
XSI::PolygonMesh g_targetMesh;
