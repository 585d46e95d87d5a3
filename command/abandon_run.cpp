#include <exception>
#include <new>
#include <string>

#include "command_run.h"
#include "run_state.h"
#include "xsi_application.h"

// What the exception being handled says, in words.
static std::wstring CurrentFailure() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return L"out of memory";
    } catch (const std::exception& error) {
        std::string what = error.what();
        return std::wstring(what.begin(), what.end());
    } catch (...) {
        return L"an unexpected error";
    }
}

void AbandonRun() noexcept {
    std::vector<std::int32_t>().swap(g_duplicateIndices);
    std::vector<EdgeRecord>().swap(g_edgeList);
    try {
        g_progressBar.PutVisible(false);
    } catch (...) {
        // The log line below still tells the user.
    }
    try {
        std::wstring text = L"Tessarin :: The run was stopped: " + CurrentFailure();
        XSI::Application().LogMessage(text.c_str(), XSI::siErrorMsg);
    } catch (...) {
        // Memory is too short even for the message; nothing may reach the host.
    }
}
