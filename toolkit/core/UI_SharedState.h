// The toolkit's module-level state: one copy per program, read by every control.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Sprite.h"
#include "platform/window/WindowProc.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsGetImg;
class UI_clsIME;

// One face or channel icon: a picture of SpriteWidth x SpriteHeight frames side by side along its
// top row, named in text by FaceKey ("/" + key). The picture is ResTable's entry ResId when that
// is not 0, else Texture.
struct UI_FaceRecord {
    int16_t TexWidth = 0, TexHeight = 0;
    int16_t SpriteWidth = 0, SpriteHeight = 0;
    int16_t FrameCount = 0;
    int16_t Speed = 0;
    uint32_t LastFrameTime = 0;
    TextureRef Texture;
    std::u16string FaceKey;
    int16_t ResId = 0;
};

// One picture or sprite-sheet animation a tip's picture tag can name by (ResId, ResType). Frames
// run left to right, then top to bottom; Frame and LastFrameTime are shared by every tip.
struct UI_TipRes {
    int32_t ResId = 0, ResType = 0;
    int32_t TexWidth = 0, TexHeight = 0;
    TextureRef Texture;
    int32_t FrameCount = 0;
    int16_t Speed = 0;
    int32_t SpriteWidth = 0, SpriteHeight = 0;
    int16_t Frame = 0;
    uint32_t LastFrameTime = 0;
};

struct UI_SharedState {
    platform::gfx::IDevice* Device = nullptr;  // the engine's; never released here
    bool D3DX = false;                         // the helper set stands ready (no object of its own here)
    platform::gfx::RefPtr<platform::gfx::ISprite> Sprite;
    intptr_t MainWindow = 0;
    std::vector<SkinEntry> SkinTable = std::vector<SkinEntry>(1);
    std::vector<TextureInfo> ResTable = std::vector<TextureInfo>(1);
    std::vector<UI_FaceRecord> FaceTable = std::vector<UI_FaceRecord>(1);
    std::vector<UI_FaceRecord> SpeakFaceTable = std::vector<UI_FaceRecord>(1);
    std::vector<UI_TipRes> TipResTable = std::vector<UI_TipRes>(1);
    std::unique_ptr<UI_clsIME> IME;  // made by InitDX, or on first use (SharedIME)
    std::unique_ptr<UI_clsGetImg> PackReader;
    float UIScaleX = 1, UIScaleY = 1;
    float UIOffsetX = 0, UIOffsetY = 0;
    int16_t UIRenderFlag = 0;
    int16_t UILogOn = 0;
    std::FILE* UILogFile = nullptr;
    double TextureBytes = 0;
    std::array<int16_t, 13> FontSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 30, 36};
    float WheelX = 0, WheelY = 0;
    int16_t WheelKeys = 0;
    int16_t WheelTowardsUser = 0;
    int16_t WheelPending = 0;
    int16_t EnterDown = 0, EscDown = 0;
    int32_t MinTrackWidth = 0, MinTrackHeight = 0, MaxTrackWidth = 0, MaxTrackHeight = 0;
    platform::window::PreviousProc PrevWindowProc;

    UI_SharedState();
    ~UI_SharedState();
};

UI_SharedState& UI();

// The reader of ResTable's image pack, made on first use.
UI_clsGetImg& PackReader();

}  // namespace toolkit
