/*
 * Runs a notice panel as a small state machine on the millisecond clock: Render compares the time
 * with stored stamps, moves the state on and draws. Create sets geometry and defaults, then Fade,
 * Srcoll or Push picks the mode; Create must come first, since it resets the mode to 2. OpenLouver
 * takes a message and shows the panel. Mode 1 turns the text into one texture in pieces_[0], mode
 * 2 queues it until LoadNextScroll cuts it into pieces_[1] onward, and mode 3 gives it to a label
 * over a sliding box. A finished run hides the panel.
 */
#include "toolkit/controls/UI_clsLouver.h"

#include <algorithm>

#include "platform/system/Clock.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {

// Length of one marquee texture in UTF-16 units; a message of 120 units becomes pieces of 50, 50
// and 20.
constexpr size_t kChunk = 50;

}  // namespace

UI_clsLouver::UI_clsLouver() = default;

UI_clsLouver::~UI_clsLouver() { Delete(); }

// The marquee pieces need no shift here, because their x is relative to the panel and left_ is
// added when they are drawn. The label and the frame quad hold absolute positions and must follow.
void UI_clsLouver::SetLeft(int32_t v) {
    if (v == left_) return;
    left_ = v;
    if (label_) label_->SetLeft(static_cast<float>(left_ + 10));
    if (isFrame_) BuildFrameQuad(top_, frameColour_);
}

// The label isn't moved here: RenderPush sets its top from top_ on each frame it draws.
void UI_clsLouver::SetTop(int32_t v) {
    if (v == top_) return;
    top_ = v;
    if (isFrame_) BuildFrameQuad(top_, frameColour_);
}

void UI_clsLouver::Create(int32_t left, int32_t top, int32_t width, int32_t height, int16_t isFrame) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    fontName_ = u"\u5b8b\u4f53";
    fontSize_ = 16;
    fontColor_ = ARGB(255, 255, 0, 255);
    mode_ = 2;
    speed_ = 200;
    frameColour_ = ARGB(100, 0, 0, 0);
    // OpenLouver advances writeIndex_ before it stores, so the first plain message lands in slot
    // 1, where readIndex_ already points.
    writeIndex_ = 0;
    readIndex_ = 1;
    if (isFrame) {
        isFrame_ = kTrue;
        BuildFrameQuad(top_, frameColour_);
    }
}

// The run order is fade in, delay, fade out, which differs from the parameter order. RenderFade
// reads the three times on every frame, so a call during a run changes that run.
void UI_clsLouver::Fade(int32_t fadeInTime, int32_t fadeOutTime, int32_t delayTime) {
    mode_ = 1;
    fadeInTime_ = fadeInTime;
    fadeOutTime_ = fadeOutTime;
    delayTime_ = delayTime;
}

// The speed is in pixels per step, and a step is due at most once every 10 ms.
void UI_clsLouver::Srcoll(int32_t speed) {
    mode_ = 2;
    speed_ = speed;
}

// Builds a fresh label from the current geometry; assigning it destroys the label of an earlier
// Push. The label sits 10 pixels inside the box on both sides, hence the width less 20.
void UI_clsLouver::Push(int32_t delayTime) {
    label_ = std::make_unique<UI_clsLabel>();
    label_->Create();
    backAlpha_ = 100;
    label_->SetLeft(static_cast<float>(left_ + 10));
    label_->SetTop(static_cast<float>(top_ + 10));
    label_->Setwidth(static_cast<float>(width_ - 20));
    delayTime_ = delayTime;
    mode_ = 3;
    isFrame_ = kTrue;
    // OpenLouver copies this into pushStep_ as the starting step of the slide. It overwrites the
    // marquee speed, so going back to mode 2 goes through Srcoll with a new speed.
    speed_ = 1;
    state_ = 1;
    BuildPushQuads();
}

// Takes each texture out of the count while the reference is still held, then leaves one blank
// piece. Other code indexes pieces_[0] without a check, so the vector must never become empty. The
// blank piece has a null texture, which also goes through UncountTexture on the next call.
void UI_clsLouver::ReleasePieces() {
    for (auto& p : pieces_) UncountTexture(p.texture.get());
    pieces_.assign(1, Piece{});
    pieceTexts_.assign(1, u"");
}

// An empty message returns before anything changes. The two colour arguments are not used; the
// text takes fontColor_.
void UI_clsLouver::OpenLouver(std::u16string_view message, uint32_t, uint32_t) {
    if (message.empty()) return;
    // A zero stamp makes the elapsed time look large, so the first movement is normally due on the
    // very next Render.
    stepTime_ = 0;
    stateStart_ = platform::sys::timeGetTime();
    visible_ = kTrue;
    if (mode_ == 1) {
        // Mode 1 has no queue: a new message replaces the one being shown and starts again from
        // the fade in.
        ReleasePieces();
        int32_t w = 0, h = 0;
        pieces_[0].texture = TextToTexture(message, fontName_, fontSize_, fontColor_, &w, &h, false, false, false,
                                           isRimFont_ != 0, false, 0xFF373737u);
        CountTexture(pieces_[0].texture.get());
        pieces_[0].width = textWidth_ = w;
        pieces_[0].height = textHeight_ = h;
        pieceTexts_[0] = message;
        state_ = 1;
    } else if (mode_ == 2) {
        const size_t zero = message.find(u'\0');
        if (zero == std::u16string_view::npos) {
            // Slots run from 1 to 100 and wrap from 100 back to 1; slot 0 stays unused. When the
            // ring is full of unread messages, the next one overwrites the slot it reaches.
            writeIndex_ = static_cast<int16_t>(writeIndex_ >= 100 ? 1 : writeIndex_ + 1);
            ring_[writeIndex_] = message;
        } else {
            // "<level>\0<text>": levels 0 to 9; anything else is not queued.
            const std::u16string_view levelText = message.substr(0, zero);
            int level = 0;
            // The limit of four digits keeps the sum below far from int overflow. Leading zeros
            // pass, so "007" is level 7, while "10" is numeric but fails the range test.
            bool numeric = !levelText.empty() && levelText.size() <= 4;
            for (char16_t c : levelText) {
                if (c < u'0' || c > u'9') numeric = false;
                else level = level * 10 + (c - u'0');
            }
            if (!numeric || level > 9) return;
            const std::u16string text(message.substr(zero + 1));
            // Level 3 owns slots 31 to 40 and takes the first empty one. If none is empty, slot
            // stays at 31 and the text there is replaced.
            int slot = 10 * level + 1;
            for (int s = 10 * level + 1; s <= 10 * level + 10; ++s)
                if (levels_[s].empty()) {
                    slot = s;
                    break;
                }
            levels_[slot] = text;
            ++priorityCount_;
        }
        state_ = 1;
    } else if (mode_ == 3) {
        backAlpha_ = 150;
        borderAlpha_ = 255;
        state_ = 1;
        // RenderPush raises the step before using it, so with speed_ 1 the first move is 2 pixels.
        pushStep_ = static_cast<int16_t>(speed_);
        pushOffset_ = 0;
        if (label_) {
            label_->SetTransparency(255);
            label_->Setcaption(std::u16string(message) + u"<n>");
        }
    }
}

// Lays the chunks edge to edge, starting from pieces_[0].x, and adds their widths to textWidth_.
// The caller must have reset both. With a start of 300 and chunk widths 400, 400 and 150, the
// pieces stand at 300, 700 and 1100 and textWidth_ is 950. An empty message adds no piece.
void UI_clsLouver::CutIntoPieces(const std::u16string& message) {
    for (size_t start = 0; start < message.size(); start += kChunk) {
        const std::u16string chunk = message.substr(start, kChunk);
        Piece p;
        p.texture = TextToTexture(chunk, fontName_, fontSize_, fontColor_, &p.width, &p.height, false, false, false,
                                  isRimFont_ != 0, false, rimColor_);
        CountTexture(p.texture.get());
        p.x = pieces_.back().x + pieces_.back().width;
        if (pieces_.size() == 1) p.x = pieces_[0].x;
        textWidth_ += p.width;
        pieces_.push_back(std::move(p));
        pieceTexts_.push_back(chunk);
    }
}

// Picks the next marquee text and sets it up just beyond the right edge. Waiting priority texts go
// before the ring, except in a loop, which passes over them.
void UI_clsLouver::LoadNextScroll() {
    ReleasePieces();
    pieces_[0].x = width_;
    textWidth_ = 0;
    std::u16string message;
    bool found = false;
    if (priorityCount_ > 0 && !isLoop_) {
        // Scanning downwards serves level 9, in slots 91 to 100, before level 8 and so on. Within
        // a level the highest filled slot goes first.
        for (int s = 100; s >= 1; --s)
            if (!levels_[s].empty()) {
                message = std::move(levels_[s]);
                // A moved-from string has unspecified contents, so it is cleared explicitly; an
                // empty string is what marks the slot as free.
                levels_[s].clear();
                --priorityCount_;
                found = true;
                break;
            }
    }
    if (!found) {
        // Copied rather than moved, because in a loop the slot keeps its text and readIndex_ stays
        // put, so the same message runs again.
        message = ring_[readIndex_];
        if (!isLoop_) {
            ring_[readIndex_].clear();
            readIndex_ = static_cast<int16_t>(readIndex_ >= 100 ? 1 : readIndex_ + 1);
        }
    }
    CutIntoPieces(message);
    scrollPos_ = width_;
    // The first real piece gives the height for centring; with no piece there is none to measure,
    // and height_ stands in.
    textOffsetY_ = pieces_.size() > 1 ? RoundEven((height_ - pieces_[1].height) / 2.0) : height_;
    state_ = 1;
}

// The top is a parameter because push mode draws the same quad at a sliding position, away from
// top_.
void UI_clsLouver::BuildFrameQuad(int32_t top, uint32_t colour) {
    SetQuad(static_cast<float>(left_), static_cast<float>(top), static_cast<float>(width_),
            static_cast<float>(height_), colour, colour, colour, colour, frameQuad_);
}

// Each border is 2 pixels thick and straddles its edge. With y at 100 and height_ 40, the upper
// line covers 99 to 101 and the lower one 139 to 141.
void UI_clsLouver::BuildPushQuads() {
    const int32_t y = top_ + pushOffset_;
    BuildFrameQuad(y, ARGB(static_cast<uint32_t>(backAlpha_), 0, 0, 0));
    const uint32_t c = ARGB(static_cast<uint32_t>(borderAlpha_), 155, 155, 0);
    const float L = static_cast<float>(left_), W = static_cast<float>(width_), H = static_cast<float>(height_);
    const float Y = static_cast<float>(y);
    SetQuad(L, Y - 1, W, 2, c, c, c, c, borderLines_[0].Quad);
    SetQuad(L, Y + H - 1, W, 2, c, c, c, c, borderLines_[1].Quad);
    SetQuad(L - 1, Y, 2, H, c, c, c, c, borderLines_[2].Quad);
    SetQuad(L + W - 1, Y, 2, H, c, c, c, c, borderLines_[3].Quad);
}

void UI_clsLouver::DrawFrame(int16_t bLostDevice) {
    if (!bLostDevice && isFrame_ && RenderFlagOn()) DrawUntexturedQuad(frameQuad_);
}

// With bLostDevice set, the mode functions still advance their timing and skip the drawing, so a
// run goes on while the device is away.
void UI_clsLouver::Render(int16_t bLostDevice) {
    if (!visible_) return;
    if (mode_ == 1) RenderFade(bLostDevice);
    else if (mode_ == 2) RenderScroll(bLostDevice);
    else if (mode_ == 3) RenderPush(bLostDevice);
}

void UI_clsLouver::RenderFade(int16_t bLostDevice) {
    const uint32_t now = platform::sys::timeGetTime();
    // The unsigned subtraction gives the right elapsed time even when the 32-bit clock wraps to
    // zero between the two readings.
    const int64_t t = static_cast<int64_t>(now - stateStart_);
    int32_t alpha = 0;
    switch (state_) {
        case 1:
            // With a fade time of 0 this test fails at once, so the division is never reached with
            // a zero divisor. With 1000 ms, t at 200 gives alpha 51.
            if (t < fadeInTime_) {
                alpha = RoundEven(255.0 * static_cast<double>(t) / fadeInTime_);
            } else {
                state_ = 2;
                // Each phase restarts the stamp at the moment it is entered, so a late frame
                // lengthens the run instead of eating into the next phase.
                stateStart_ = now;
                alpha = 255;
            }
            break;
        case 2:
            alpha = 255;
            if (t >= delayTime_) {
                state_ = 3;
                stateStart_ = now;
            }
            break;
        case 3:
            if (t >= fadeOutTime_) {
                state_ = 0;
                visible_ = kFalse;
                return;
            }
            // The mirror of the fade in: with 1000 ms, t at 600 gives 255 - 153 = 102. The test
            // above keeps a zero fade time away from the division.
            alpha = RoundEven(255.0 - 255.0 * static_cast<double>(t) / fadeOutTime_);
            break;
        default:
            return;
    }
    alpha_ = static_cast<int16_t>(std::clamp(alpha, 0, 255));
    if (bLostDevice) return;
    DrawFrame(bLostDevice);
    const Piece& p = pieces_[0];
    DrawSprite(p.texture.get(), 0, 0, static_cast<float>(p.width), static_cast<float>(p.height),
               static_cast<float>(left_) + (width_ - textWidth_) / 2.0f,
               static_cast<float>(top_) + (height_ - textHeight_) / 2.0f, 1, 1, 0,
               ARGB(static_cast<uint32_t>(alpha_), 255, 255, 255));
}

void UI_clsLouver::RenderScroll(int16_t bLostDevice) {
    if (state_ != 1) return;
    DrawFrame(bLostDevice);
    const uint32_t now = platform::sys::timeGetTime();
    // At most one step per call: a slow frame moves the text once and doesn't catch up on missed
    // steps.
    if (now - stepTime_ >= 10) {
        stepTime_ = now;
        // scrollPos_ follows the start of the whole text and must move together with the pieces,
        // since it decides when the text has left. With width_ 300, textWidth_ 950 and speed 5,
        // the run takes 250 steps, at least 2.5 seconds.
        scrollPos_ -= speed_;
        for (size_t i = 1; i < pieces_.size(); ++i) pieces_[i].x -= speed_;
    }
    if (scrollPos_ > -textWidth_) {
        if (bLostDevice) return;
        const float y = static_cast<float>(top_ + textOffsetY_);
        for (size_t i = 1; i < pieces_.size(); ++i) {
            const Piece& p = pieces_[i];
            // Clips each piece to the panel by hand. In a panel 300 wide, a piece at x 250 shows
            // its first 50 pixels; a piece 400 wide at x -30 is drawn from source column 30, cut
            // to 300 pixels.
            if (p.x >= 0 && p.x <= width_ - 1) {
                DrawSprite(p.texture.get(), 0, 0, static_cast<float>(std::min(p.width, width_ - p.x)),
                           static_cast<float>(p.height), static_cast<float>(left_ + p.x), y);
            } else if (p.x < 0 && p.x + p.width > 0) {
                DrawSprite(p.texture.get(), static_cast<float>(-p.x), 0,
                           static_cast<float>(std::min(p.width + p.x, width_)), static_cast<float>(p.height),
                           static_cast<float>(left_), y);
            }
        }
        return;
    }
    if (!ring_[readIndex_].empty()) {
        LoadNextScroll();
        return;
    }
    if (isLoop_) return;
    // One full turn over slots 1 to 100 looks at both arrays, as levels_ uses the same index
    // range. This only finds out that something waits; LoadNextScroll makes the choice, priority
    // first.
    for (int n = 0; n < 100; ++n) {
        readIndex_ = static_cast<int16_t>(readIndex_ >= 100 ? 1 : readIndex_ + 1);
        if (!ring_[readIndex_].empty() || !levels_[readIndex_].empty()) {
            LoadNextScroll();
            return;
        }
    }
    state_ = 0;
    stateStart_ = now;
    visible_ = kFalse;
}

void UI_clsLouver::RenderPush(int16_t bLostDevice) {
    const uint32_t now = platform::sys::timeGetTime();
    if (state_ == 1) {
        if (now - stepTime_ >= 30) {
            stepTime_ = now;
            ++pushStep_;
            pushOffset_ = static_cast<int16_t>(pushOffset_ - pushStep_);
            // The step grows by one each time, so the offsets run -2, -5, -9, -14. A box 50 high
            // would reach -54 on its ninth step and is held at -50, its full height above the
            // starting place.
            if (pushOffset_ <= -height_) {
                pushOffset_ = static_cast<int16_t>(-height_);
                state_ = 2;
            }
        }
    } else if (state_ == 2) {
        // stepTime_ still holds the time of the last slide step, so the delay counts from there. A
        // negative delay is raised to 0, as the cast would turn it into a huge wait.
        if (now - stepTime_ >= static_cast<uint32_t>(std::max(delayTime_, 0))) state_ = 3;
    } else if (state_ == 3) {
        if (now - stepTime_ >= 100) {
            stepTime_ = now;
            // Ending before the subtraction keeps both alphas from going negative. From 255 the
            // border reaches 3 after 21 steps and the next step hides the panel, while the
            // background, down from 150, is still at 45.
            if (backAlpha_ <= 5 || borderAlpha_ <= 12) {
                state_ = 0;
                visible_ = kFalse;
                return;
            }
            backAlpha_ = static_cast<int16_t>(backAlpha_ - 5);
            borderAlpha_ = static_cast<int16_t>(borderAlpha_ - 12);
            if (label_) label_->SetTransparency(borderAlpha_);
        }
    } else {
        return;
    }
    // Offset and alphas may just have changed, and both are baked into the quads, so they are
    // rebuilt before drawing.
    BuildPushQuads();
    DrawFrame(bLostDevice);
    if (!bLostDevice && RenderFlagOn())
        for (auto& line : borderLines_) DrawUntexturedQuad(line.Quad);
    if (label_) {
        label_->SetTop(static_cast<float>(top_ + pushOffset_ + 10));
        if (!bLostDevice) label_->Render();
    }
}

// Drops the textures and all queued texts but keeps the mode, the geometry and the label object.
// The destructor calls it too, so it has to work a second time after an owner's own call.
void UI_clsLouver::Delete() {
    ReleasePieces();
    pieces_[0].x = width_;
    if (label_) label_->Delete();
    for (auto& s : ring_) s.clear();
    for (auto& s : levels_) s.clear();
    priorityCount_ = 0;
}

}  // namespace toolkit
