// Loading a shared library by file name and finding its functions by name, as the clients load
// the engine library at their first call of one of its functions.
#pragma once

#include <string>

namespace platform::sys {

// Opens the library `fileName` through the usual search (the program's own folder comes first
// through its run path); when that fails and `fallbackFolder` is given, the file in that folder.
// Null on failure; LibraryError() then says why.
void* OpenLibrary(const std::string& fileName, const std::string& fallbackFolder = {});

// The address of the function `name` in an opened library, or null.
void* LibraryFunction(void* library, const char* name);

// Lets go of a library opened by OpenLibrary (null is ignored).
void CloseLibrary(void* library);

// The last loader failure as text ("" when none).
std::string LibraryError();

}  // namespace platform::sys
