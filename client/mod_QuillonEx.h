// The clients' binding to the engine library: thin wrappers around the exports of
// libQuillonEx.so (loaded once by file name at the first call, functions found by name) that
// turn texts into GBK, hold a counted reference to the engine's device, keep the engine's
// started guard, derive each frame's device state and make the 1 x 1 placeholder texture; and
// the engine's pictures turned into textures or image handles for the toolkit.
//
// Texts are UTF-16; file paths are installation paths ("\" or "/" separators). Wrappers have no
// error trap of their own: a failure (an export the library lacks: error 453) reaches the caller.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "client/QuillonExportTable.h"
#include "platform/gfx/Device.h"

namespace mod_QuillonEx {

using DeviceRef = platform::gfx::RefPtr<platform::gfx::IDevice>;
using TextureRef = platform::gfx::RefPtr<platform::gfx::ITexture>;

// Device state codes of a frame.
constexpr uint32_t kDeviceReady = 0;
constexpr uint32_t kDeviceLost = 0x88760868u;      // not usable on this frame
constexpr uint32_t kDeviceNotReset = 0x88760869u;  // usable again, reported once

// The export table in use: bound from libQuillonEx.so on first use unless one was installed.
// A library that cannot be loaded gives a table of nulls.
const QuillonExportTable& Exports();
// Installs `table` in place of the library's (tests); ResetExports forgets it and the state of
// the module (device, guard, placeholder, device state), so that the next use binds again.
void SetExports(const QuillonExportTable& table);
void ResetExports();

// Hands the toolkit the engine start and end and the picture reader of this module
// (UI_clsInit::InitQL/UnloadQL, UI_clsForm::RenderToFormQL). The first binding does it too.
void BindToolkit();

// ---- state
platform::gfx::IDevice* EngineDevice();
bool EngineInitialised();
const TextureRef& PlaceholderTexture();

// ---- wrappers
// Starts the engine once: False when already started, else whether a device was obtained.
bool InitEngine(intptr_t window, int16_t width, int16_t height, int32_t windowed, std::u16string_view logFolder);
// QL_BeginInitializeEx, then QL_AddDeviceRef, whose reference the result owns (empty: no device).
DeviceRef BeginInitialize(intptr_t window, bool windowed, int32_t width, int32_t height,
                          std::u16string_view logFolder);
// A new counted reference to the engine's device (empty before a start).
DeviceRef GetDevice();
uint32_t GetDeviceState();
// QL_EndInitialize, then the placeholder texture when there is a device.
void EndInitialize();
// Registers one source with the engine, only after InitEngine. Always false.
bool AddSource2FilePath(std::u16string_view path, int32_t category, int32_t n1, int32_t n2, int32_t n3);
// A folder ("\" or "/" at the end): its packs (.vnp, then .pdp) and its cfg/ definition files
// (.cfg, .pte, .sdc, .mmc, .ptb), each pattern's plain files in name order; a .vnp or .pdp file
// path (any letter case): that file; anything else: nothing. Always false.
bool AddResourceFolder(std::u16string_view path);
bool CreateMyFont(int32_t fontId, std::u16string_view fontName, int32_t a, int32_t b);
bool CreateMyFontEx(std::u16string_view fontFile, std::u16string_view fontName, int32_t a, int32_t b);
bool ChangeMap(std::u16string_view mapFile, int32_t x, int32_t y);
// The camera fixed on a packed point (mode 3) or following a player.
int32_t SetCameraTrack(int32_t value, int32_t mode);
bool GenerateTexture(void* image, int32_t pitch, void* destination);
// Once per frame: the device's cooperative level gives the state, then QL_BeginRender.
void BeginFrame();
// Lets go of the device, the helper and the placeholder, clears the guard, QL_EndEngine.
bool EndEngine();

// ---- engine pictures
// One frame of an engine picture as the engine's record holds it.
struct PictureFrameInfo {
    FIBITMAP* Image = nullptr;  // owned by the engine's picture record
    float OffsetX = 0, OffsetY = 0, Width = 0, Height = 0;
};

// The result of GetPictureTextures / GetPictureDibs: entry i of every list belongs to one frame.
struct EnginePictureSet {
    int16_t Count = 0;
    std::vector<TextureRef> Textures;
    std::vector<float> OffsetX, OffsetY, Width, Height;
    std::vector<FIBITMAP*> Images;
};

// The engine's 16-byte picture reference: 64, the group, the number most significant byte
// first, ten zeros. A group outside 0-255 is error 5.
std::array<uint8_t, 16> PictureRef(int32_t group, int32_t number);

// The frame count of the engine picture record at `picture` (0 for none) and its frames that
// have an image, in frame order.
int32_t ReadPictureInfo(const void* picture, std::vector<PictureFrameInfo>* frames);

// One managed A8R8G8B8 texture per frame with an image; the placeholder for a frame whose
// texture could not be made; never empty (the placeholder alone when nothing was made). The
// engine's picture is released before the return.
EnginePictureSet GetPictureTextures(int32_t group, int32_t number);
// The frames' image handles (Images; Textures stay empty). The picture is kept until the engine
// ends, so the handles stay valid; asking again for the same picture gives the same handles.
// Without frames: one entry with image null.
EnginePictureSet GetPictureDibs(int32_t group, int32_t number);
// Lets go of the pictures GetPictureDibs kept (EndEngine does it before the engine ends).
void ReleaseKeptPictures();

}  // namespace mod_QuillonEx
