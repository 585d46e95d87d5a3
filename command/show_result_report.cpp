/*
 * Turns the match count left by the scan into one sentence about the object and shows it in a
 * message box.
 */
#include "command_run.h"
#include "result_report_texts.h"
#include "run_state.h"
#include "xsi_application.h"
#include "xsi_value.h"

void ShowResultReport(const XSI::SIObject& object) {
    XSI::UIToolkit toolkit = XSI::Application().GetUIToolkit();
    XSI::CString text;
    int answer = 0;
    if (g_matchCount > 0) {
        // A duplicate pair counts as two matches, so a count of 6 is reported as 3.
        XSI::CString pairs(XSI::CValue(g_matchCount / 2));
        text = kReportObjectLead + object.GetName() + kReportFoundLead + pairs + kReportFoundTail;
    } else {
        text = kReportObjectLead + object.GetName() + kReportNoneFound;
    }
    toolkit.MsgBox(text, 0, kReportCaption, answer);
}
