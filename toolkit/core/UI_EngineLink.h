// The engine functions the toolkit calls: font registration, measuring and rendering text,
// copying a bitmap into texture memory, and the screen particle effects that animations host.
// They are the exported functions of libQuillonEx.so, bound by name the first time they are
// needed (the library is the one the client loaded: the same file name in the program's
// folder). A host or a test may install other functions.
#pragma once

#include <cstdint>

namespace toolkit {

struct UI_EngineFunctions {
    int32_t (*CreateMyFontEx)(const char* path, const char* key, int32_t width, int32_t height) = nullptr;
    int32_t (*GetCharSize)(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style,
                           uint8_t rim, int32_t pointFont) = nullptr;
    void* (*GetCharFiImg)(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t rim,
                          uint8_t pointFont, uint32_t rimColour) = nullptr;
    int32_t (*GenerateTexture)(void* bitmap, int32_t pitch, void* destination) = nullptr;
    // Screen particle effects hosted by animations.
    int32_t (*AddScreenParticleEffect)(int32_t templateId) = nullptr;
    void (*DeleteScreenParticleEffect)(int32_t instanceId) = nullptr;
    void (*SetScreenParticleEffectPos)(int32_t instanceId, int32_t x, int32_t y) = nullptr;
    void (*RenderScreenParticleEffect)(int32_t instanceId, int32_t x, int32_t y) = nullptr;
};

// The functions in use; bound from libQuillonEx.so on first use unless installed. A function
// the library lacks stays null, and the toolkit then measures and renders nothing.
const UI_EngineFunctions& EngineFunctions();

// Installs `functions` in place of the library's (a null member stays null).
void SetEngineFunctions(const UI_EngineFunctions& functions);

// Forgets installed functions: the next use binds the library again.
void ResetEngineFunctions();

}  // namespace toolkit
