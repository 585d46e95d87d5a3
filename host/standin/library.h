// Opening a shared library and finding a symbol in it: the one place where
// the stand-in host depends on the platform.
#pragma once

#include <string>

namespace standin {

// Null on failure, with `error` saying why. An empty path opens the running
// program itself.
void* OpenLibrary(const std::string& path, std::string& error);
void* FindSymbol(void* library, const std::string& name);
void CloseLibrary(void* library);

} // namespace standin
