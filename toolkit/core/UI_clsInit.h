// The toolkit's spine: started once per program on the engine's device and the host's main
// window, it opens and closes the UI pass of every frame, follows device loss, holds the
// loaders of skins and image resources and shuts the toolkit down.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsLabel;

class UI_clsInit {
public:
    UI_clsInit();
    ~UI_clsInit();
    UI_clsInit(const UI_clsInit&) = delete;
    UI_clsInit& operator=(const UI_clsInit&) = delete;

    int16_t bMouseWheel() const;
    int16_t bWheelWay() const;
    int16_t IMEVisible() const;
    void SetIMEVisible(int16_t visible);
    void SetUILog(int16_t on);

    // Starts the engine through the host's engine binding (UI_HostEngine.h) for a host that has
    // not: once, windowed at 1024 x 768, with the program's data/ folder as resources; the
    // engine's device, or null (no binding, already started, no device). `dataPath` is not used.
    platform::gfx::IDevice* InitQL(const std::string& dataPath, intptr_t hwnd);
    void InitDX(platform::gfx::IDevice* device, intptr_t hwnd, const std::string& fontfile,
                std::u16string fntName, const std::string& LogPath);
    void CreateFont(const std::string& fontPath, std::u16string_view fntName);

    void InitDrawText(int32_t txtNum, float posX, float posY);
    void DrawText(int32_t index, std::u16string_view text);
    void ShowDrawTextIndex(int32_t index, int16_t visible);
    void ShowDrawText(int16_t visible);
    void SetUIRenderFlag(int16_t flag);

    // Skins (the entry owns `skinDIB` from here on).
    void LoadSkin(std::u16string_view skinName, const std::string& fileName, FIBITMAP* skinDIB);
    void LoadSkinEx(std::u16string_view skinName, std::u16string_view skinString, FIBITMAP* skinDIB);
    std::vector<std::u16string> GetSkinInfo(std::u16string_view skinName, std::u16string_view controlName);
    void UnLoadSkin();

    void SetRenderState();
    void BeginRender();
    void EndRender();
    void OnResetDevice();
    void OnLostDevice();
    void ReCreateObj();
    void QL_ReleaseObj();

    // Image resources.
    void LoadResFromAct(const std::string& actFile);
    void LoadResFromFile(const std::string& fileName, int32_t width, int32_t height);
    void LoadResFromTexture(const std::vector<TextureRef>& textures, const std::vector<int32_t>& widths,
                            const std::vector<int32_t>& heights);
    void LoadKeyWordRes(const std::string& strIniPath, int16_t itype);
    FIBITMAP* GetPicDIB(const std::string& path);
    TextureRef Handle2Texture(FIBITMAP* bitmap, int32_t* width, int32_t* height);

    int16_t GetStringTextureWidth(std::u16string_view text, std::u16string_view fontName, int16_t fontSize);
    int16_t GetStringTextureHeight(std::u16string_view text, std::u16string_view fontName, int16_t fontSize);

    void RestrictForm(intptr_t hwnd, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
    void UnRestrictForm(intptr_t hwnd);
    void SetUIScale(float scaleX, float scaleY);
    void SetUIPosOffset(float offsetX, float offsetY);
    void Unload();
    // Ends the engine through the host's binding.
    void UnloadQL();

private:
    std::vector<std::unique_ptr<UI_clsLabel>> OverlayLabels;  // index 0 never shown
    int16_t OverlayOn = kFalse;
    float overlayX_ = 0, overlayY_ = 0;

    UI_clsLabel& OverlayLine(size_t index);
};

}  // namespace toolkit
