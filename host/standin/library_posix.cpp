/*
 * Opens libraries and finds symbols through the POSIX dynamic loader, passing its handles through
 * unchanged.
 */
#include <dlfcn.h>

#include "library.h"

namespace standin {

void* OpenLibrary(const std::string& path, std::string& error) {
    void* library = dlopen(path.empty() ? nullptr : path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Called once and kept, since dlerror clears its message on reading and may return null.
        const char* reason = dlerror();
        error = reason ? reason : "unknown error";
    }
    return library;
}

void* FindSymbol(void* library, const std::string& name) {
    return dlsym(library, name.c_str());
}

void CloseLibrary(void* library) {
    dlclose(library);
}

} // namespace standin
