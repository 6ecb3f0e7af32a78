#include "base/SharedLibrary.hpp"

#include <dlfcn.h>

namespace eng {

void* openSharedLibrary(std::initializer_list<const char*> names, std::string& error) {
    error.clear();
    for (const char* name : names) {
        if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
        const char* why = dlerror();
        if (error.empty()) error = why ? why : std::string(name) + ": cannot be opened";
    }
    return nullptr;
}

void* sharedLibrarySymbol(void* library, const char* name) {
    return dlsym(library, name);
}

}  // namespace eng
