// What the toolkit asks of its host's engine binding: starting and ending the engine for a
// host that lets the toolkit do it (UI_clsInit::InitQL/UnloadQL) and the first frame image of
// an engine picture (UI_clsForm::RenderToFormQL). The clients' binding installs these; until it
// does, every member is null and the toolkit starts no engine and paints no engine picture.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string_view>

#include "platform/gfx/Device.h"

namespace toolkit {

struct UI_HostEngineFunctions {
    bool (*InitEngine)(intptr_t window, int16_t width, int16_t height, int32_t windowed,
                       std::u16string_view logFolder) = nullptr;
    bool (*AddResourceFolder)(std::u16string_view path) = nullptr;
    void (*EndInitialize)() = nullptr;
    // The engine's device, not counted for the caller (null before a start).
    platform::gfx::IDevice* (*EngineDevice)() = nullptr;
    bool (*EndEngine)() = nullptr;
    // The image of the first frame of engine picture (group, number) that has one, or null. It
    // stays owned by the binding: the caller never frees it.
    FIBITMAP* (*FirstPictureImage)(int32_t group, int32_t number) = nullptr;
};

const UI_HostEngineFunctions& HostEngine();
void SetHostEngine(const UI_HostEngineFunctions& functions);

}  // namespace toolkit
