#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "library.h"

namespace standin {

// Paths arrive as UTF-8; Windows opens files by their UTF-16 names. Empty
// when the bytes are not UTF-8.
static std::wstring Utf16Path(const std::string& path) {
    if (path.empty()) {
        return std::wstring();
    }
    const int length = static_cast<int>(path.size());
    int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    if (wideLength > 0) {
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(),
                            wideLength);
    }
    return wide;
}

// The system's words for an error code, without the line break they end with.
static std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : std::string();
    LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return "error " + std::to_string(code) + (message.empty() ? "" : ": " + message);
}

void* OpenLibrary(const std::string& path, std::string& error) {
    if (path.empty()) {
        return GetModuleHandleW(nullptr);
    }
    std::wstring widePath = Utf16Path(path);
    if (widePath.empty()) {
        error = "the path is not UTF-8 text";
        return nullptr;
    }
    HMODULE library = LoadLibraryW(widePath.c_str());
    if (!library) {
        error = SystemMessage(GetLastError());
    }
    return library;
}

void* FindSymbol(void* library, const std::string& name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

// The running program was not opened by LoadLibraryW, so it is not freed.
void CloseLibrary(void* library) {
    if (library != GetModuleHandleW(nullptr)) {
        FreeLibrary(static_cast<HMODULE>(library));
    }
}

} // namespace standin
