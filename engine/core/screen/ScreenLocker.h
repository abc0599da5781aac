// The screen locker: the overlay of layer 2 that covers the screen during scripted moments,
// either in one colour or with two cinema bars sliding in from the top and the bottom, with
// centred texts over it. It also shows the map caption (the map's name growing and fading in
// the middle of the screen) while the screen is not locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/screen/ScreenElement.h"
#include "engine/core/screen/ScreenText.h"

namespace quillon {

class ScreenLocker : public ScreenElement {
public:
    enum LockType : int32_t { SOLID = 1, BARS = 2 };
    enum BarPhase : int32_t { STILL = 0, CLOSING = 1, OPENING = 2 };
    enum TextKind : int32_t { LIST = 1, SINGLE = 2, CAPTION = 4 };
    static constexpr int32_t kBarHeight = 150;
    static constexpr int32_t kBarStep = 5;

    explicit ScreenLocker(RenderQueue2D& queue);
    ~ScreenLocker() override;
    static ScreenLocker* Instance();

    void Lock(int32_t type, uint32_t colour);
    void Unlock();
    // Renders `text` (GBK) with the font registered under `fontKey`; nothing when that fails.
    void AddText(const std::string& text, const std::string& fontKey, uint32_t colour, int32_t kind);
    // Takes a rendered text (the font manager's texture) into the slot of `kind`.
    void AddRenderedText(ScreenText text, int32_t kind);
    void ClearTexts();
    void ReleaseCaption();
    void OnResize(int32_t width, int32_t height);

    bool IsLocked() const { return locked_; }
    int32_t GetLockType() const { return lockType_; }
    int32_t GetBarPhase() const { return barPhase_; }
    const platform::gfx::Rect& GetTopBar() const { return bars_[0]; }
    const platform::gfx::Rect& GetBottomBar() const { return bars_[1]; }
    bool HasCaption() const { return static_cast<bool>(caption_); }
    size_t GetListTextCount() const { return listTexts_.size(); }

    bool GetDrawList() override;

private:
    void Size(float& width, float& height) const;
    void LayoutList();
    void LayoutSingle();
    // False when the caption has run out (it is then released).
    bool LayoutCaption(ScreenDrawEntry& entry);
    void RebuildDrawList();
    static ScreenDrawEntry WholeTextureEntry(const ScreenText& text, float x, float y);

    std::vector<ScreenText> listTexts_;
    std::vector<ScreenDrawEntry> listEntries_;
    bool locked_ = false;
    int32_t lockType_ = SOLID;
    uint32_t barColour_ = 0;
    int32_t rectCount_ = 2;
    platform::gfx::Rect bars_[2]{};
    ScreenText single_;
    std::vector<ScreenDrawEntry> singleEntries_;
    int32_t barPhase_ = STILL;
    ScreenText caption_;
};

}  // namespace quillon
