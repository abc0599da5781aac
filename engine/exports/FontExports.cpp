// Fonts and text images: QL_CreateMyFont, QL_CreateMyFontEx, QL_GetStringSize,
// QL_GetStringFiImg, QL_GetCharSize, QL_GetCharFiImg. Without a font manager they answer 0.
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/core/resources/FontManager.h"

using quillon::FontManager;
using quillon::exports::Guarded;

extern "C" {

// The manager is looked up on each call and not kept, so the export follows a manager that comes
// or goes between calls. An exception is logged by Guarded and also gives 0, so 0 alone does not
// tell the two cases apart.
int32_t QL_CreateMyFont(int32_t fontId, const char* key, int32_t fixedTarget, int32_t size) {
    return Guarded<int32_t>("QL_CreateMyFont", [&]() -> int32_t {
        FontManager* fonts = FontManager::Instance();
        return fonts ? fonts->CreateMyFont(fontId, key, fixedTarget, size) : 0;
    });
}

int32_t QL_CreateMyFontEx(const char* path, const char* key, int32_t fixedTarget, int32_t size) {
    return Guarded<int32_t>("QL_CreateMyFontEx", [&]() -> int32_t {
        FontManager* fonts = FontManager::Instance();
        return fonts ? fonts->CreateMyFontEx(path, key, fixedTarget, size) : 0;
    });
}

// Without a manager, width and height are left as the caller set them; look at them only after a
// non-zero result.
int32_t QL_GetStringSize(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style) {
    return Guarded<int32_t>("QL_GetStringSize", [&]() -> int32_t {
        FontManager* fonts = FontManager::Instance();
        return fonts ? fonts->GetStringSize(key, text, width, height, style) : 0;
    });
}

// Null stands for a missing manager and for a caught exception, since Guarded returns an empty
// void pointer then.
void* QL_GetStringFiImg(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t box, uint8_t outline,
                        uint32_t outlineColour) {
    return Guarded<void*>("QL_GetStringFiImg", [&]() -> void* {
        FontManager* fonts = FontManager::Instance();
        return fonts ? fonts->GetStringFiImg(key, text, colour, style, box, outline, outlineColour) : nullptr;
    });
}

// The outline flag takes part in the measuring here, while QL_GetStringSize has no such argument.
int32_t QL_GetCharSize(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style,
                       uint8_t outline, int32_t pointFont) {
    (void)pointFont;  // not used
    return Guarded<int32_t>("QL_GetCharSize", [&]() -> int32_t {
        FontManager* fonts = FontManager::Instance();
        return fonts ? fonts->GetCharSize(key, text, width, height, style, outline) : 0;
    });
}

// The two byte flags are outline, then monochrome; in QL_GetStringFiImg they are box, then
// outline. All are uint8_t, so a swapped pair still compiles.
void* QL_GetCharFiImg(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t outline,
                      uint8_t monochrome, uint32_t outlineColour) {
    return Guarded<void*>("QL_GetCharFiImg", [&]() -> void* {
        FontManager* fonts = FontManager::Instance();
        return fonts ? fonts->GetCharFiImg(key, text, colour, style, outline, monochrome, outlineColour) : nullptr;
    });
}

}  // extern "C"
