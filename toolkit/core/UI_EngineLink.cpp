/*
 * Holds the single table of engine functions for the process and fills it on demand. The first
 * call of EngineFunctions binds the library unless SetEngineFunctions has installed a table
 * before. Callers get a reference to the table itself, so a later install or reset shows through
 * it.
 */
#include "toolkit/core/UI_EngineLink.h"

#include <cstdio>

#include "platform/system/Folders.h"
#include "platform/system/Library.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit {
namespace {

UI_EngineFunctions g_functions;
bool g_bound = false;

template <class F>
void Bind(void* library, F& function, const char* name) {
    // A name that the library lacks leaves the member null.
    function = reinterpret_cast<F>(platform::sys::LibraryFunction(library, name));
}

void BindLibrary() {
    // Set before the load is tried, so a failed load is reported once and not tried again until
    // ResetEngineFunctions.
    g_bound = true;
    g_functions = {};
    void* library = platform::sys::OpenLibrary("libQuillonEx.so", platform::sys::ProgramFolder());
    if (!library) {
        std::fprintf(stderr, "toolkit: cannot load libQuillonEx.so: %s\n", platform::sys::LibraryError().c_str());
        return;
    }
    Bind(library, g_functions.CreateMyFontEx, "QL_CreateMyFontEx");
    Bind(library, g_functions.GetCharSize, "QL_GetCharSize");
    Bind(library, g_functions.GetCharFiImg, "QL_GetCharFiImg");
    Bind(library, g_functions.GenerateTexture, "QL_GenerateTexture");
    Bind(library, g_functions.AddScreenParticleEffect, "QL_AddScreenParticleEffect");
    Bind(library, g_functions.DeleteScreenParticleEffect, "QL_DeleteScreenParticleEffect");
    Bind(library, g_functions.SetScreenParticleEffectPos, "QL_SetScreenParticleEffectPos");
    Bind(library, g_functions.RenderScreenParticleEffect, "QL_RenderScreenParticleEffect");
}

}  // namespace

const UI_EngineFunctions& EngineFunctions() {
    if (!g_bound) BindLibrary();
    return g_functions;
}

void SetEngineFunctions(const UI_EngineFunctions& functions) {
    g_functions = functions;
    g_bound = true;
}

void ResetEngineFunctions() {
    g_functions = {};
    g_bound = false;
    NewFontGeneration();
}

}  // namespace toolkit
