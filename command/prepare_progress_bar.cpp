/*
 * Sets the shared progress bar to 1 of 50000 and shows it before giving it its caption.
 */
#include "command_run.h"
#include "maker_url.h"
#include "run_state.h"

void PrepareProgressBar() {
    g_progressBar.PutMaximum(50000);
    g_progressBar.PutValue(1);
    g_progressBar.PutStep(1);
    g_progressBar.PutVisible(true);
    g_progressBar.PutCaption(XSI::CString(kMakerUrl) + L" Tessarin ");
}
