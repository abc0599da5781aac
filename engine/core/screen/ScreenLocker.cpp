/*
 * Runs a small state machine that is advanced once per GetDrawList call. Lock and Unlock only set
 * the phase, the bar rectangles and the clear colour; GetDrawList then moves the bars, paints the
 * cover with device clears and collects the text entries. Texts own their textures, while the
 * laid-out entries keep raw pointers to them, so the two must be rebuilt or cleared together. List
 * and single texts are laid out when added or on a resize, but the caption is laid out afresh each
 * frame because it is animated.
 */
#include "engine/core/screen/ScreenLocker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/screen/RenderQueue2D.h"
#include "engine/core/resources/FontManager.h"
#include "platform/text/TextCodec.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {

ScreenLocker* g_locker = nullptr;

// The nearest whole pixel, ties downward.
float Snap(float v) { return std::ceil(v - 0.5f); }

}  // namespace

ScreenLocker* ScreenLocker::Instance() { return g_locker; }

// Registers with the queue but stays hidden until Lock calls SetShown.
ScreenLocker::ScreenLocker(RenderQueue2D& queue) : ScreenElement(queue, "ScreenLocker", 2) {
    g_locker = this;
    vertexFormat_ = gfx::VertexRhwDiffuseTex1::kFvf;
    primitiveType_ = gfx::PrimitiveType::TriangleFan;
    colourMode_ = 1;
    alphaMode_ = 5;
    blend_ = 1;
    queue.AddElement(this);
}

ScreenLocker::~ScreenLocker() {
    ClearTexts();
    if (g_locker == this) g_locker = nullptr;
}

void ScreenLocker::Size(float& width, float& height) const {
    width = height = 0.0f;
    if (RenderDevice* device = queue_.GetRenderDevice()) device->GetDeviceSize(width, height);
}

void ScreenLocker::Lock(int32_t type, uint32_t colour) {
    // A second Lock is ignored while one is active. This includes the opening slide, because
    // locked_ stays true until the bars are fully out.
    if (locked_) return;
    barPhase_ = STILL;
    locked_ = true;
    lockType_ = type;
    RenderDevice* device = queue_.GetRenderDevice();
    if (type == SOLID) {
        if (device) device->SetClearColor(colour);
    } else if (type == BARS) {
        float w = 0, h = 0;
        Size(w, h);
        const auto width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);
        rectCount_ = 2;
        barPhase_ = CLOSING;
        barColour_ = colour;
        // Both bars start with no thickness at their own edge. On an 800 x 600 device they are {0,
        // 0, 800, 0} and {0, 600, 800, 600}, and GetDrawList grows them from there.
        bars_[0] = {0, 0, width, 0};
        bars_[1] = {0, height, width, height};
    }
    SetShown(true);
}

void ScreenLocker::Unlock() {
    if (!locked_) return;
    if (lockType_ == BARS) {
        // Only starts the slide. The lock ends in GetDrawList, once a frame finds both bars back
        // at their edges.
        barPhase_ = OPENING;
    } else {
        if (RenderDevice* device = queue_.GetRenderDevice()) device->SetClearColor(0);
        locked_ = false;
    }
    // This drops the caption as well as the lock texts, so a caption meant to follow the lock has
    // to be added after Unlock.
    ClearTexts();
}

void ScreenLocker::AddText(const std::string& text, const std::string& fontKey, uint32_t colour, int32_t kind) {
    FontManager* fonts = FontManager::Instance();
    if (!fonts) return;
    int32_t w = 0, h = 0, tw = 0, th = 0;
    gfx::ITexture* texture = fonts->MakeTextTexture(fontKey, platform::text::FromGbk(text), colour, false, true,
                                                    0xFF514831u, 0, 0, 0, &w, &h, &tw, &th);
    if (!texture) return;
    ScreenText screenText;
    screenText.texture = gfx::RefPtr<gfx::ITexture>(texture);
    screenText.textureWidth = tw;
    screenText.textureHeight = th;
    // The share lets TextWidth recover the text's own width from a larger texture: 90 pixels of
    // text in a 128 wide texture gives 0.703, and 128 times that is 90 again. A zero texture size
    // gives a share of 0 instead of a division by zero.
    screenText.widthShare = tw > 0 ? static_cast<float>(w) / static_cast<float>(tw) : 0.0f;
    screenText.heightShare = th > 0 ? static_cast<float>(h) / static_cast<float>(th) : 0.0f;
    AddRenderedText(std::move(screenText), kind);
}

void ScreenLocker::AddRenderedText(ScreenText text, int32_t kind) {
    if (!text) return;
    text.startTime = queue_.Now();
    text.started = true;
    // An unknown kind goes to the slot that suits the latest lock type: the bottom bar for BARS,
    // the centred list otherwise.
    if (kind != LIST && kind != SINGLE && kind != CAPTION) kind = lockType_ == BARS ? SINGLE : LIST;
    if (kind == LIST) {
        listTexts_.push_back(std::move(text));
        LayoutList();
    } else if (kind == SINGLE) {
        single_ = std::move(text);
        LayoutSingle();
    } else {
        caption_ = std::move(text);
        // The caption's clock is left unstarted, so time spent waiting behind a lock does not use
        // up its animation. LayoutCaption starts it on the first frame that lays it out.
        caption_.startTime = 0;
        caption_.started = false;
    }
}

void ScreenLocker::ClearTexts() {
    listTexts_.clear();
    // The entries, and the draw list copied from them, point at textures the texts release here,
    // so they must go too.
    listEntries_.clear();
    single_ = ScreenText{};
    singleEntries_.clear();
    caption_ = ScreenText{};
    drawList_.clear();
}

void ScreenLocker::ReleaseCaption() { caption_ = ScreenText{}; }

ScreenDrawEntry ScreenLocker::WholeTextureEntry(const ScreenText& text, float x, float y) {
    ScreenDrawEntry entry;
    entry.kind = ScreenDrawEntry::SPRITE;
    entry.texture = text.texture.get();
    entry.source = {0, 0, text.textureWidth, text.textureHeight};
    entry.translationX = Snap(x);
    entry.translationY = Snap(y);
    entry.colour = 0xFFFFFFFFu;
    return entry;
}

void ScreenLocker::LayoutList() {
    listEntries_.clear();
    if (listTexts_.empty()) return;
    float w = 0, h = 0;
    Size(w, h);
    const float n = static_cast<float>(listTexts_.size());
    // Rows are spaced by text height plus 10. On a 600 high screen, two texts 20 high start at
    // (600 - 60) / 2 = 270 and 300.
    float y = (h - (listTexts_.front().TextHeight() + 10.0f) * n) / 2.0f;
    for (const ScreenText& text : listTexts_) {
        listEntries_.push_back(WholeTextureEntry(text, (w - text.TextWidth()) / 2.0f, y));
        y += text.TextHeight() + 10.0f;
    }
}

void ScreenLocker::LayoutSingle() {
    singleEntries_.clear();
    if (!single_) return;
    float w = 0, h = 0;
    Size(w, h);
    const float x = (w - single_.TextWidth()) / 2.0f;
    // Centres the text within the bottom bar's final area, not its current one. With a height of
    // 600 and a text 20 high, y is 65 + 450 = 515.
    const float y = (static_cast<float>(kBarHeight) - single_.TextHeight()) / 2.0f + (h - kBarHeight);
    singleEntries_.push_back(WholeTextureEntry(single_, x, y));
}

bool ScreenLocker::LayoutCaption(ScreenDrawEntry& entry) {
    const int32_t now = queue_.Now();
    if (!caption_.started) {
        caption_.startTime = now;
        caption_.started = true;
    }
    const int32_t t = now - caption_.startTime;
    float scale = 2.0f;
    int32_t alpha = 255;
    // The caption lives for 8000 ms. Releasing it makes it test false, so later frames skip this
    // method; the entry is left unwritten.
    if (t >= 8000) {
        ReleaseCaption();
        return false;
    }
    if (t < 1000) {
        // Grows from nothing to scale 2 in the first second: 500 ms gives 1.0. Between 1000 and
        // 6000 ms it holds at 2 and full opacity.
        scale = static_cast<float>(std::max(t, 0)) * 0.002f;
    } else if (t >= 6000) {
        // Grows on while fading during the last two seconds. At 6000 ms the scale is 2 and alpha
        // 255, which joins the steady phase without a jump; at 7000 ms they are 3 and 135.
        scale = static_cast<float>(t - 4000) * 0.001f;
        alpha = static_cast<int32_t>(255.0 - static_cast<double>(t - 6000) * 0.12);
    }
    float w = 0, h = 0;
    Size(w, h);
    entry = WholeTextureEntry(caption_, (w - caption_.TextWidth() * scale) / 2.0f,
                              (h - caption_.TextHeight() * scale) / 2.0f - 200.0f);
    entry.scaleX = entry.scaleY = scale;
    entry.colour = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
    return true;
}

void ScreenLocker::OnResize(int32_t width, int32_t height) {
    LayoutList();
    LayoutSingle();
    if (lockType_ == BARS && width > 0 && height > 0) {
        // Keeps the thickness reached so far, so a resize in mid-slide does not restart it. A
        // bottom bar 40 thick on a new height of 768 gets its top at 728.
        const int32_t thickness = bars_[1].bottom - bars_[1].top;
        bars_[0].right = width;
        bars_[1] = {0, height - thickness, width, height};
    }
}

bool ScreenLocker::GetDrawList() {
    drawList_.clear();
    RenderDevice* device = queue_.GetRenderDevice();
    // Lock has already put the colour into the device, so a plain clear on each frame covers what
    // was drawn before this point.
    if (locked_ && lockType_ == SOLID && device && !device->IsLost()) device->Clear();
    if (locked_ && lockType_ == BARS) {
        float w = 0, h = 0;
        Size(w, h);
        const auto height = static_cast<int32_t>(h);
        gfx::Rect& top = bars_[0];
        gfx::Rect& bottom = bars_[1];
        bool moved = false;
        if (barPhase_ == CLOSING) {
            if (top.bottom < kBarHeight) top.bottom += kBarStep, moved = true;
            if (bottom.top > height - kBarHeight) bottom.top -= kBarStep, moved = true;
            // The phase changes on the first frame that moves nothing. At 5 pixels a step, 150
            // takes 30 moving frames, and the 31st becomes STILL and may already show the texts.
            if (!moved) barPhase_ = STILL;
        } else if (barPhase_ == OPENING) {
            if (top.bottom > 0) top.bottom -= kBarStep, moved = true;
            if (bottom.top < height) bottom.top += kBarStep, moved = true;
            if (!moved) {
                // The slide out is complete: the element hides itself and only now releases the
                // lock, which lets the next Lock through.
                SetShown(false);
                locked_ = false;
                barPhase_ = STILL;
                return false;
            }
        }
        // The bars are painted here, while the list is being built, and are not draw entries. They
        // therefore appear even when this method returns false. On a lost device the painting is
        // skipped but the slide still advances.
        if (device && !device->IsLost()) device->ClearRects(barColour_, static_cast<uint32_t>(rectCount_), bars_);
    }
    if (locked_) {
        drawList_.insert(drawList_.end(), listEntries_.begin(), listEntries_.end());
        drawList_.insert(drawList_.end(), singleEntries_.begin(), singleEntries_.end());
    } else if (caption_) {
        ScreenDrawEntry entry;
        if (LayoutCaption(entry)) drawList_.push_back(entry);
    }
    // Texts are held back while the bars move, so they appear only over bars at rest.
    return barPhase_ == STILL && !drawList_.empty();
}

}  // namespace quillon
