#include <string>

#include "command_run.h"
#include "run_state.h"
#include "xsi_application.h"
#include "xsi_value.h"

// The name inside a VBScript string literal: each quote doubled, so that a
// quote in an object's name cannot end the literal and run what follows.
static XSI::CString QuotedForVBScript(const XSI::CString& name) {
    std::wstring doubled;
    for (const wchar_t* c = name.GetWideString(); *c; ++c) {
        doubled += *c;
        if (*c == L'"') {
            doubled += L'"';
        }
    }
    return XSI::CString(doubled.c_str());
}

void SelectDuplicateEdges() {
    XSI::CValue ignored;
    XSI::Application().ExecuteCommand(L"ActivateEdgeSelTool", XSI::CValueArray(), ignored);

    // A script only for two entries or more: a duplicate pair gives two.
    if (g_duplicateIndices.size() < 2) {
        return;
    }
    // Appended in place: the script grows linearly with the number of
    // indices, a million of them included. An index found for several
    // matches stands that many times in a row, and its text is made once.
    XSI::CString script =
        L"SelectGeometryComponents \"" + QuotedForVBScript(g_targetFullName) + L".edge[";
    XSI::CString index;
    for (std::size_t k = 0; k < g_duplicateIndices.size(); ++k) {
        if (k > 0) {
            script += L",";
        }
        if (k == 0 || g_duplicateIndices[k] != g_duplicateIndices[k - 1]) {
            index = XSI::CString(XSI::CValue(static_cast<int>(g_duplicateIndices[k])));
        }
        script += index;
    }
    script += L"]\"";
    XSI::Application().ExecuteScriptCode(script, L"VBScript");
}
