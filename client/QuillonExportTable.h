// The exported functions of libQuillonEx.so that the clients call through mod_QuillonEx, one
// pointer each, with the exports' own argument lists. The binding fills the table by name from
// the loaded library; a test may install a table of its own (a member left null is a function
// the library lacks: calling it is an error 453 for the caller's trap).
#pragma once

#include <cstdint>

namespace mod_QuillonEx {

struct QuillonExportTable {
    void* (*BeginInitializeEx)(intptr_t window, uint8_t windowed, int32_t width, int32_t height,
                               const char* workDir) = nullptr;
    int32_t (*AddDeviceRef)() = nullptr;
    void (*EndInitialize)() = nullptr;
    int32_t (*EndEngine)() = nullptr;
    uint8_t (*AddSource2FilePath)(const char* path, int32_t category, int32_t n1, int32_t n2, int32_t n3) = nullptr;
    int32_t (*CreateMyFont)(int32_t fontId, const char* key, int32_t a, int32_t b) = nullptr;
    int32_t (*CreateMyFontEx)(const char* path, const char* key, int32_t a, int32_t b) = nullptr;
    int32_t (*changeMap)(const char* path, int32_t x, int32_t y) = nullptr;
    int32_t (*GenerateTexture)(void* bitmap, int32_t pitch, void* destination) = nullptr;
    void (*BeginRender)() = nullptr;
    void* (*GetPicture)(const void* pictureRef) = nullptr;
    void (*ReleasePicture)(void* picture) = nullptr;
    void (*SetNpcTag)(int32_t kind, int32_t number) = nullptr;
    void (*SetCursorTag)(const char* name, int32_t number, int32_t isDefault) = nullptr;
    void (*SetClickerTag)(const char* name, int32_t effectNumber, int32_t isDefault) = nullptr;
    void (*InitStarSource)(uint32_t iconNumber) = nullptr;
    void (*MinMapInit)(float x, float y, int32_t size) = nullptr;
    void (*SetCursorType)(int32_t type) = nullptr;
    int32_t (*DeviceWidth)() = nullptr;
    int32_t (*DeviceHeight)() = nullptr;
    void (*SetGameStart)(uint8_t started) = nullptr;
    double (*GetEngineTime)() = nullptr;
    uint32_t (*EndRender)() = nullptr;
    int32_t (*SetCameraTrack)(int32_t value, int32_t mode) = nullptr;
    int32_t (*PlayBGMSound)(const char* path) = nullptr;
    int32_t (*PlayUISound)(const char* path) = nullptr;
    void (*SetVolume)(int32_t group, float volume) = nullptr;
    int32_t (*CloseUserSound)(int32_t handle) = nullptr;
    int32_t (*Card_PlayGameSound)(int32_t seat, const char* path, int32_t loop) = nullptr;
};

}  // namespace mod_QuillonEx
