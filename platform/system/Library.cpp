/*
 * Wraps the dlopen family; a failed open leaves its text in a per-thread string, which
 * LibraryError copies out.
 */
#include "platform/system/Library.h"

#include <dlfcn.h>

namespace platform::sys {

namespace {
thread_local std::string t_lastError;

void* TryOpen(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        t_lastError = e ? e : "cannot open " + path;
    }
    return handle;
}
}  // namespace

void* OpenLibrary(const std::string& fileName, const std::string& fallbackFolder) {
    void* handle = TryOpen(fileName);
    if (!handle && !fallbackFolder.empty()) handle = TryOpen(fallbackFolder + "/" + fileName);
    // The first attempt may have left its text although the fallback then worked, so success wipes
    // it; when both fail, the fallback's text remains.
    if (handle) t_lastError.clear();
    return handle;
}

void* LibraryFunction(void* library, const char* name) {
    return library && name ? dlsym(library, name) : nullptr;
}

void CloseLibrary(void* library) {
    if (library) dlclose(library);
}

std::string LibraryError() { return t_lastError; }

}  // namespace platform::sys
