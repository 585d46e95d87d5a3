/*
 * Tells the user in a message box how many duplicates the search counted, or that it found none.
 */
#include "command_run.h"
#include "run_state.h"
#include "xsi_application.h"
#include "xsi_value.h"

void ShowResultReport(const XSI::SIObject& object) {
    XSI::UIToolkit toolkit = XSI::Application().GetUIToolkit();
    XSI::CString text;
    int answer = 0;
    if (g_matchCount > 0) {
        // Two matches make one pair, so a count of 6 is shown as 3.
        XSI::CString pairs(XSI::CValue(g_matchCount / 2));
        text = L"Checking object : " + object.GetName() + L"\n\nFound : " + pairs +
               L" duplicate edge[s].";
    } else {
        text = L"Checking object : " + object.GetName() + L"\n\nNo duplicate edges found.";
    }
    toolkit.MsgBox(text, 0, L"Tessarin", answer);
}
