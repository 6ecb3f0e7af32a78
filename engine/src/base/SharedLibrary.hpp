#pragma once
// Libraries opened when they are first needed rather than linked: a linked library is mapped,
// with every library it pulls in, at each start of the process, whether the process uses it or
// not. The user keeps a table of the library's functions (typed from its own header) and fills
// it once, by name.
#include <initializer_list>
#include <string>

namespace eng {

// Opens the first of `names` that opens and keeps it open for the life of the process; null,
// with `error` saying why, when none does.
void* openSharedLibrary(std::initializer_list<const char*> names, std::string& error);
// The address of `name` in `library`, or null.
void* sharedLibrarySymbol(void* library, const char* name);

// Sets `function` to `name` in `library`; when it is missing, `lacking` names the first
// function that was.
template <class Function>
void lookUpFunction(void* library, const char* name, Function& function, std::string& lacking) {
    function = reinterpret_cast<Function>(sharedLibrarySymbol(library, name));
    if (!function && lacking.empty()) lacking = name;
}

}  // namespace eng
