/*
 * Tries each library name in turn with dlopen; the handle returned then serves symbol lookups.
 */
#include "base/SharedLibrary.hpp"

#include <dlfcn.h>

namespace eng {

void* openSharedLibrary(std::initializer_list<const char*> names, std::string& error) {
    std::string first;  // the first name's reason: the library's own name comes first
    for (const char* name : names) {
        // RTLD_NOW makes unresolved symbols fail here, so the next name gets tried.
        if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
            error.clear();
            return library;
        }
        // Reading dlerror clears it, so the result is kept.
        const char* why = dlerror();
        if (first.empty()) first = why ? why : std::string(name) + ": cannot be opened";
    }
    error = first;
    return nullptr;
}

void* sharedLibrarySymbol(void* library, const char* name) {
    return dlsym(library, name);
}

}  // namespace eng
