#include <exception>
#include <new>
#include <string>

#include "command_run.h"
#include "xsi_application.h"

// What the exception being handled says, in words.
static std::wstring CurrentFailure() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return L"out of memory";
    } catch (const std::exception& error) {
        return WideFromUtf8(error.what());
    } catch (...) {
        return L"an unexpected error";
    }
}

void LogFailure(const wchar_t* what) noexcept {
    try {
        std::wstring text = L"Tessarin :: " + std::wstring(what) + L": " + CurrentFailure();
        XSI::Application().LogMessage(text.c_str(), XSI::siErrorMsg);
    } catch (...) {
        // Memory is too short even for the message; nothing may reach the host.
    }
}
