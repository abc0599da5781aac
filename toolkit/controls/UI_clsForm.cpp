/*
 * Draws a movable window panel with its texts, and answers where the mouse hits it. A skinned
 * panel is first composed as a bitmap in pending_, further elements are painted onto that bitmap,
 * and the next Render turns it into a texture and frees it; painting therefore has to happen
 * between composition and Render. The paints are also recorded, so that a panel whose texture was
 * dropped after a long time hidden can be rebuilt by CheckAutoRelease. A non-empty picture_
 * selects the single-picture path in drawing and hit testing, while an empty one selects the nine
 * frame pieces. Text rectangles are kept relative to the form and laid out again when it moves.
 */
#include "toolkit/controls/UI_clsForm.h"

#include <algorithm>
#include <charconv>

#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "toolkit/core/UI_HostEngine.h"
#include "toolkit/core/UI_Bitmap.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_clsFont.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;

namespace {

// Reads a leading decimal number and ignores what follows, so "12px" gives 12. Empty text, a
// leading space or plus sign, and a number too large for 64 bits give 0, because from_chars then
// leaves value untouched. Characters beyond ASCII become '?', which ends the number.
int64_t ParseNumber(std::u16string_view text) {
    std::string ascii;
    for (char16_t c : text) ascii.push_back(c < 128 ? static_cast<char>(c) : '?');
    int64_t value = 0;
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return value;
}

// Piece 3, the left edge, tells a nine-piece frame from a bar. A bar takes its height from its own
// pieces, so height is ignored for it.
FIBITMAP* ComposeElement(const SkinElement& e, int32_t width, int32_t height) {
    return e.pieces[3] ? ComposeFrameBitmap(e, width, height) : ComposeBarBitmap(e, width);
}

// Painting a skin element with blending: each piece is blended onto the panel once, the blended
// area is taken back as a tile, and the tiles are copied over the rest of the element's area.
struct FormPaintPieces {
    // Missing pieces measure 0 by 0, which lets the position sums below run without checking each
    // piece.
    const SkinElement& e;
    int32_t W(int k) const { return e.pieces[k] ? static_cast<int32_t>(FreeImage_GetWidth(e.pieces[k].get())) : 0; }
    int32_t H(int k) const { return e.pieces[k] ? static_cast<int32_t>(FreeImage_GetHeight(e.pieces[k].get())) : 0; }
    // Blends piece k at (x, y) and answers the blended rectangle of the piece's size.
    BitmapPtr BlendAndTake(FIBITMAP* panel, int k, int32_t x, int32_t y) const {
        FIBITMAP* piece = e.pieces[k].get();
        if (!piece) return nullptr;
        PasteBitmap(panel, piece, x, y);
        // FreeImage_Copy returns null when the rectangle reaches outside the panel. PutPaintTile
        // skips null tiles, so such a piece is blended once but not repeated.
        return BitmapPtr(FreeImage_Copy(panel, x, y, x + W(k), y + H(k)));
    }
};

// Alpha 256 makes FreeImage_Paste overwrite instead of blend. The tile already holds piece and
// background mixed, so blending it again would apply the piece twice.
void PutPaintTile(FIBITMAP* panel, const BitmapPtr& tile, int32_t x, int32_t y) {
    if (tile) FreeImage_Paste(panel, tile.get(), x, y, 256);
}

// Pieces run row by row: 0 to 2 top, 3 to 5 middle, 6 to 8 bottom, each row from left to right.
// This differs from the order LayoutFrame uses for framePieces_.
void FormFrameBlend(FIBITMAP* panel, const SkinElement& e, int32_t x, int32_t y, int32_t W, int32_t H) {
    const FormPaintPieces p{e};
    if (!e.pieces[1] && e.pieces[0]) {
        PasteBitmap(panel, e.pieces[0].get(), x, y);
        return;
    }
    const int32_t R = x + W, B = y + H;
    // All samples are taken before any tile is laid, so a tile laid for one piece cannot end up in
    // the sample of another.
    const BitmapPtr t0 = p.BlendAndTake(panel, 0, x, y);
    const BitmapPtr t1 = p.BlendAndTake(panel, 1, x + p.W(0), y);
    const BitmapPtr t2 = p.BlendAndTake(panel, 2, R - p.W(2), y);
    // The height left between the corners on each side. With H 100 and corners 10 high, it is 80.
    const int32_t leftRoom = H - p.H(0) - p.H(6), rightRoom = H - p.H(2) - p.H(8);
    const BitmapPtr t3 = leftRoom > 0 ? p.BlendAndTake(panel, 3, x, y + p.H(0)) : nullptr;
    // The centre's row offset is the top piece's width.
    const BitmapPtr t4 = p.BlendAndTake(panel, 4, x + p.W(0) + p.W(1), y + p.W(1));
    const BitmapPtr t5 = rightRoom > 0 ? p.BlendAndTake(panel, 5, R - p.W(5), y + p.H(2)) : nullptr;
    const BitmapPtr t6 = p.BlendAndTake(panel, 6, x, B - p.H(6));
    const BitmapPtr t7 = p.BlendAndTake(panel, 7, x + p.W(6), B - p.H(7));
    const BitmapPtr t8 = p.BlendAndTake(panel, 8, R - p.W(8), B - p.H(8));
    const int32_t w4 = p.W(4), h4 = p.H(4);
    // The centre grid starts at the element's own corner and runs under the edges, which are laid
    // over it afterwards. With W 100 and a tile 32 wide, columns start at 0, 32 and 64, and one
    // more starts at 68 to end flush with the right side. An element narrower than one tile gets
    // no columns.
    if (H - p.H(1) - p.H(7) > 0 && w4 > 0 && h4 > 0) {
        for (int32_t c = 1; c <= W / w4; ++c) {
            const int32_t column = x + (c - 1) * w4;
            for (int32_t r = 1; r <= H / h4; ++r) {
                const int32_t row = y + (r - 1) * h4;
                PutPaintTile(panel, t4, column, row);
                // Laid during the first column, so the regular columns that follow cover most of
                // it and only the leftover strip at the right stays visible.
                if (c == 1 && W % w4 != 0) PutPaintTile(panel, t4, R - w4, row);
            }
            if (H % h4 != 0) PutPaintTile(panel, t4, column, B - h4);
        }
    }
    // The top edge is tiled over the full width, corners included, and relies on the corners being
    // laid last.
    if (const int32_t w1 = p.W(1); w1 > 0) {
        for (int32_t c = 1; c <= W / w1; ++c) PutPaintTile(panel, t1, x + (c - 1) * w1, y);
        if (W % w1 != 0) PutPaintTile(panel, t1, R - w1, y);
    }
    // Tiles between the two left corners. With 80 of room and a tile 30 high, copies start 0 and
    // 30 below the upper corner, and a last one starts at 50 so that it ends at the lower corner.
    // With less room than one tile, just the piece blended earlier remains.
    if (const int32_t h3 = p.H(3); h3 > 0 && leftRoom / h3 != 0) {
        for (int32_t c = 1; c <= leftRoom / h3; ++c) PutPaintTile(panel, t3, x, y + p.H(0) + (c - 1) * h3);
        if (leftRoom % h3 != 0) PutPaintTile(panel, t3, x, B - h3 - p.H(6));
    }
    if (const int32_t h5 = p.H(5); h5 > 0 && rightRoom / h5 != 0) {
        for (int32_t c = 1; c <= rightRoom / h5; ++c) PutPaintTile(panel, t5, R - p.W(5), y + p.H(2) + (c - 1) * h5);
        if (rightRoom % h5 != 0) PutPaintTile(panel, t5, R - p.W(5), B - h5 - p.H(8));
    }
    if (const int32_t w7 = p.W(7); w7 > 0) {
        for (int32_t c = 1; c <= W / w7; ++c) PutPaintTile(panel, t7, x + (c - 1) * w7, B - p.H(7));
        if (W % w7 != 0) PutPaintTile(panel, t7, R - w7, B - p.H(7));
    }
    // The corners go last because the centre, top and bottom tiles have run across them.
    PutPaintTile(panel, t0, x, y);
    PutPaintTile(panel, t2, R - p.W(2), y);
    PutPaintTile(panel, t6, x, B - p.H(6));
    PutPaintTile(panel, t8, R - p.W(8), B - p.H(8));
}

// The one-row form of FormFrameBlend: left end, repeated middle, right end. The middle is tiled
// over the whole width, so the ends have to be put back after it.
void FormBarBlend(FIBITMAP* panel, const SkinElement& e, int32_t x, int32_t y, int32_t W) {
    const FormPaintPieces p{e};
    if (!e.pieces[1] && e.pieces[0]) {
        PasteBitmap(panel, e.pieces[0].get(), x, y);
        return;
    }
    const int32_t R = x + W;
    const BitmapPtr t0 = p.BlendAndTake(panel, 0, x, y);
    const BitmapPtr t1 = p.BlendAndTake(panel, 1, x + p.W(0), y);
    const BitmapPtr t2 = p.BlendAndTake(panel, 2, R - p.W(2), y);
    if (const int32_t w1 = p.W(1); w1 > 0) {
        for (int32_t c = 1; c <= W / w1; ++c) PutPaintTile(panel, t1, x + (c - 1) * w1, y);
        if (W % w1 != 0) PutPaintTile(panel, t1, R - w1, y);
    }
    PutPaintTile(panel, t0, x, y);
    PutPaintTile(panel, t2, R - p.W(2), y);
}

}  // namespace

UI_clsForm::UI_clsForm() = default;

// Delete leaves pending_ alone, so a composition that was never rendered is freed here separately.
UI_clsForm::~UI_clsForm() {
    Delete();
    SetPending(nullptr);
}

bool UI_clsForm::RenderFlag() const { return RenderFlagOn() || forceRender_ == kTrue; }

// Takes ownership of the bitmap. Passing the pointer already held keeps it alive, and passing null
// just frees what is pending.
void UI_clsForm::SetPending(FIBITMAP* bitmap) {
    // A composition that replaces one still pending frees it.
    if (pending_ && pending_ != bitmap) FreeImage_Unload(pending_);
    pending_ = bitmap;
}

// Render advances the fade but returns at once for a hidden form, so hiding ends the fade by
// jumping to its target.
void UI_clsForm::SetVisible(int16_t v) {
    visible_ = v;
    if (!v && fading_) {
        fading_ = kFalse;
        currentAlpha_ = targetAlpha_;
    }
}

// left_ holds the position with the global offset already added. Alignment bit 2 keeps v unshifted
// and bit 4 adds half the offset, winning over bit 2. For v 50 and an offset of 100, the results
// are 150 with neither bit, 50 with bit 2 and 100 with bit 4. A sum below zero also leaves v
// unshifted unless bit 4 is set.
void UI_clsForm::SetLeft(int32_t v) {
    const float offX = UI().UIOffsetX;
    // The shortcut holds just for a zero offset; otherwise left_ contains the offset and comparing
    // it with v proves nothing.
    if (static_cast<float>(v) == left_ && offX == 0) return;
    left_ = static_cast<float>(v);
    if (v + offX >= 0 && !(alignment_ & 2)) left_ = v + offX;
    if (alignment_ & 4) left_ = v + offX / 2;
    LayoutTexts();
}

// Works like SetLeft with bit 1 for no offset and bit 8 for half, but without the test for a
// negative sum.
void UI_clsForm::SetTop(int32_t v) {
    const float offY = UI().UIOffsetY;
    if (static_cast<float>(v) == top_ && offY == 0) return;
    top_ = static_cast<float>(v);
    if (!(alignment_ & 1)) top_ = v + offY;
    if (alignment_ & 8) top_ = v + offY / 2;
    LayoutTexts();
}

// Sizes are kept at 1 or more. The bitmap is not composed again here, and if one is pending,
// Render replaces this width with the bitmap's.
void UI_clsForm::Setwidth(int32_t v) {
    if (v == width_) return;
    width_ = std::max(v, 1);
}

void UI_clsForm::Setheight(int32_t v) {
    if (v == height_) return;
    height_ = std::max(v, 1);
}

// The piece order is the one listed in LayoutFrame. An empty first name means that no piece is
// loaded at all. picture_ and the size must be set before LayoutFrame runs, since it returns early
// for a picture and computes from the size.
void UI_clsForm::Create(const std::array<std::string, 9>& frameFiles, uint32_t CKey) {
    left_ = top_ = 0;
    width_ = height_ = 48;
    canmove_ = visible_ = active_ = kTrue;
    picture_.clear();
    colorFocus_ = 0xFFFFFFFFu;
    caption_ = u"Form1";
    targetAlpha_ = currentAlpha_ = 255;
    textSeparate_ = kFalse;
    colorKey_ = CKey;
    if (!frameFiles[0].empty()) {
        for (size_t i = 0; i < 9; ++i) LoadTextureFile(framePieces_[i], frameFiles[i], CKey);
        LayoutFrame();
    }
    resId_ = 0;
    skinName_.clear();
    formSkinName_.clear();
    forceRender_ = kFalse;
}

void UI_clsForm::LayoutFrame() {
    if (!picture_.empty()) return;
    auto& P = framePieces_;
    const float L = left_, T = top_, W = static_cast<float>(width_), H = static_cast<float>(height_);
    auto w = [&](int i) { return static_cast<float>(P[i].width); };
    auto h = [&](int i) { return static_cast<float>(P[i].height); };
    // Each row is left, top, drawn width and drawn height. The order is top left, top, top right,
    // left, right, bottom left, bottom, bottom right, and last the background over the whole form.
    // Edges stretch between their corners: a form 200 wide with corners 10 and 12 wide gets a top
    // edge of 178.
    const float pos[9][4] = {
        {L, T, w(0), h(0)},
        {L + w(0), T, W - w(0) - w(2), h(1)},
        {L + W - w(2), T, w(2), h(2)},
        {L, T + h(0), w(3), H - h(0) - h(5)},
        {L + W - w(4), T + h(2), w(4), H - h(2) - h(7)},
        {L, T + H - h(5), w(5), h(5)},
        {L + w(5), T + H - h(6), W - w(5) - w(7), h(6)},
        {L + W - w(7), T + H - h(7), w(7), h(7)},
        {L, T, W, H},
    };
    for (int i = 0; i < 9; ++i) {
        if (P[i].width <= 0 || P[i].height <= 0) continue;
        SetRotatedQuad(pos[i][0], pos[i][1], w(i), h(i), P[i], 0, colorFocus_, colorFocus_, colorFocus_, colorFocus_,
                       pos[i][2], pos[i][3]);
    }
}

// Composes from the stored names and current size. If the element is not found, whatever is
// pending stays.
void UI_clsForm::ComposeSkin() {
    const SkinElement* e = FindSkinElement(skinName_, SkinSection::Forms, formSkinName_);
    if (e) SetPending(ComposeElement(*e, width_, height_));
}

void UI_clsForm::CreateFromSkin(std::u16string_view SkinName, std::u16string_view FormName, int32_t width,
                                int32_t height) {
    // A repeated identical request changes nothing: a hidden form stays hidden and the recorded
    // paints are kept.
    if (skinName_ == SkinName && formSkinName_ == FormName && width == width_ && height == height_) return;
    skinName_ = SkinName;
    if (const SkinElement* e = FindSkinElement(SkinName, SkinSection::Forms, FormName)) {
        // Stored after a successful lookup, so an unknown form name does not replace the last one
        // found.
        formSkinName_ = FormName;
        SetPending(ComposeElement(*e, width, height));
    }
    width_ = width;
    height_ = height;
    formPicture_.width = width;
    formPicture_.height = height;
    visible_ = active_ = kTrue;
    // Any non-empty text will do here: it sends Render, MouseIn and LayoutFrame down the picture
    // path.
    if (picture_.empty()) picture_ = "UseSkin";
    if (caption_.empty()) caption_ = u"Form";
    colorFocus_ = 0xFFFFFFFFu;
    targetAlpha_ = currentAlpha_ = 255;
    textSeparate_ = kFalse;
    // Drops the paints recorded for the former look. Records start at index 1 and entry 0 is a
    // placeholder, so the list must never be empty: CheckAutoRelease copies from begin() + 1.
    paintList_.resize(1);
}

// The path is stored before the file is checked, so a missing file leaves the former texture and
// size in place. An empty path returns the form to its frame pieces.
void UI_clsForm::SetPicture(const std::string& path) {
    picture_ = path;
    if (path.empty()) return;
    const std::string resolved = platform::sys::ResolvePath(path);
    if (!platform::sys::FileExists(resolved)) return;
    UncountTexture(formPicture_.Texture.get());
    LoadTextureFile(formPicture_, path, colorKey_);
    CountTexture(formPicture_.Texture.get());
    width_ = formPicture_.width;
    height_ = formPicture_.height;
    for (auto& p : framePieces_) p = TextureInfo{};
    // Without skin names CheckAutoRelease leaves the texture alone, as it could not compose this
    // picture again.
    skinName_.clear();
    formSkinName_.clear();
}

// The old texture is uncounted before it is replaced and the new one counted after, keeping the
// tally in step with what the form holds.
void UI_clsForm::LoadPicFormTexture(TextureRef Texture, int32_t width, int32_t height, int32_t tranX, int32_t tranY) {
    width_ = formPicture_.width = width;
    height_ = formPicture_.height = height;
    UncountTexture(formPicture_.Texture.get());
    formPicture_.Texture = std::move(Texture);
    CountTexture(formPicture_.Texture.get());
    formPicture_.tranX = tranX;
    formPicture_.tranY = tranY;
    picture_ = "LoadPicFormTexture";
    for (auto& p : framePieces_) p = TextureInfo{};
    resId_ = 0;
    skinName_.clear();
    formSkinName_.clear();
}

// An index outside the table falls back to the frame pieces. Render and OpaqueAt read a resId_ of
// 0 as no table texture.
void UI_clsForm::LoadTextureFormRes(int32_t ResId) {
    auto& table = UI().ResTable;
    if (ResId < 0 || ResId > static_cast<int32_t>(table.size()) - 1) {
        resId_ = 0;
        picture_.clear();
    } else {
        resId_ = ResId;
        picture_ = "Res";
        ReloadResTexture(ResId);
        width_ = table[ResId].width;
        height_ = table[ResId].height;
    }
    skinName_.clear();
    formSkinName_.clear();
}

// Does nothing once Render has consumed the pending bitmap. The source still belongs to the
// caller.
void UI_clsForm::Paint(FIBITMAP* source, int32_t left, int32_t top, int16_t blend) {
    if (!pending_ || !source) return;
    if (blend) PasteBitmap(pending_, source, left, top);
    else FreeImage_Paste(pending_, source, left, top, 256);  // the source replaces the target
}

void UI_clsForm::RenderToForm(std::u16string_view SkinName, std::u16string_view PanelName, int32_t Left, int32_t Top,
                              int32_t width, int32_t height, int16_t IsBlend) {
    // Painting and recording are separate: the paint is recorded even when nothing is pending, so
    // a later rebuild can include it.
    if (const SkinElement* e = FindSkinElement(SkinName, SkinSection::Others, PanelName); e && pending_) {
        if (!IsBlend) {
            BitmapPtr composed(ComposeElement(*e, width, height));
            Paint(composed.get(), Left, Top, kFalse);
        } else if (e->pieces[3]) {
            FormFrameBlend(pending_, *e, Left, Top, width, height);
        } else {
            FormBarBlend(pending_, *e, Left, Top, width);
        }
    }
    for (size_t i = 1; i < paintList_.size(); ++i) {
        const PaintRecord& r = paintList_[i];
        // The same element at the same place is recorded once, and the first record's size and
        // blend mode stay. This also keeps the list from growing while CheckAutoRelease replays
        // it.
        if (r.skinName == SkinName && r.elementName == PanelName && r.left == Left && r.top == Top) return;
    }
    PaintRecord r;
    r.skinName = SkinName;
    r.elementName = PanelName;
    r.left = ClampInt16(Left);
    r.top = ClampInt16(Top);
    r.width = ClampInt16(width);
    r.height = ClampInt16(height);
    r.blend = IsBlend;
    paintList_.push_back(std::move(r));
}

void UI_clsForm::RenderToFormQL(int16_t ResType, int16_t ResId, int32_t Left, int32_t Top, int16_t IsBlend) {
    // The image stays the binding's (its picture is kept for the run): painted, never freed.
    if (auto firstImage = HostEngine().FirstPictureImage) Paint(firstImage(ResType, ResId), Left, Top, IsBlend);
    for (size_t i = 1; i < paintList_.size(); ++i) {
        const PaintRecord& r = paintList_[i];
        // An empty skin name marks a record as a picture paint, which is also how the replay tells
        // the two kinds apart.
        if (r.skinName.empty() && r.resType == ResType && r.resId == ResId && r.left == Left && r.top == Top) return;
    }
    PaintRecord r;
    r.resType = ResType;
    r.resId = ResId;
    r.left = ClampInt16(Left);
    r.top = ClampInt16(Top);
    r.blend = IsBlend;
    paintList_.push_back(std::move(r));
}

// Consumes the bitmap: it is freed and the caller's pointer cleared even when nothing was pending
// to paint on. No record is made, so this paint does not return after an automatic release.
void UI_clsForm::RenderToFormEx(FIBITMAP*& resDIB, int32_t Left, int32_t Top, int16_t IsBlend) {
    if (!resDIB) return;
    Paint(resDIB, Left, Top, IsBlend);
    FreeImage_Unload(resDIB);
    resDIB = nullptr;
}

void UI_clsForm::Render() {
    if (!visible_) return;
    // The composed bitmap becomes the form's texture here, and its real size replaces width_ and
    // height_.
    if (pending_) {
        UncountTexture(formPicture_.Texture.get());
        formPicture_.Texture = nullptr;
        int32_t w = 0, h = 0;
        formPicture_.Texture = BitmapToTexture(pending_, &w, &h);
        CountTexture(formPicture_.Texture.get());
        width_ = formPicture_.width = w;
        height_ = formPicture_.height = h;
        FreeImage_Unload(pending_);
        pending_ = nullptr;
    }
    if (fading_) {
        const uint32_t now = platform::sys::timeGetTime();
        // At most one step per call and none within 2 ms of the last. A fade from 255 to 0 takes
        // 51 steps of 5, so at least about 100 ms. The unsigned difference stays right when the
        // clock wraps.
        if (now - lastFadeTime_ >= 2) {
            lastFadeTime_ = now;
            if (currentAlpha_ == targetAlpha_) {
                fading_ = kFalse;
            } else {
                int32_t next = currentAlpha_ + fadeStep_;
                // Stops an overshoot: 252 plus 5 gives 257, which is held at a target of 255.
                if ((fadeStep_ > 0 && next > targetAlpha_) || (fadeStep_ < 0 && next < targetAlpha_))
                    next = targetAlpha_;
                currentAlpha_ = static_cast<int16_t>(next);
            }
        }
    }
    // Used by the two sprite paths. The frame pieces keep the colour LayoutFrame put in their
    // quads, so a fade does not show on them.
    const uint32_t colour = ARGB(static_cast<uint32_t>(currentAlpha_), 255, 255, 255);
    if (picture_.empty()) {
        if (RenderFlagOn()) {
            if (gfx::IDevice* d = UI().Device) {
                d->SetVertexShader(kTLVertexFVF);
                // Counts down so that the background, piece 8, is drawn first and the edges and
                // corners cover it.
                for (int i = 8; i >= 0; --i) {
                    if (!framePieces_[i].Texture) continue;
                    d->SetTexture(0, framePieces_[i].Texture.get());
                    d->DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, framePieces_[i].Quad, sizeof(TLVertex));
                }
            }
        }
    } else if (resId_ != 0) {
        auto& table = UI().ResTable;
        if (resId_ < static_cast<int32_t>(table.size()))
            DrawSprite(table[resId_].Texture.get(), 0, 0, static_cast<float>(width_), static_cast<float>(height_),
                       left_, top_, 1, 1, 0, colour, forceRender_);
    } else {
        DrawSprite(formPicture_.Texture.get(), static_cast<float>(formPicture_.tranX),
                   static_cast<float>(formPicture_.tranY), static_cast<float>(width_), static_cast<float>(height_),
                   left_, top_, 1, 1, 0, colour, forceRender_);
    }
    if (!textSeparate_ && textFont_) textFont_->Render(255);
}

// Tells whether the picture has a pixel with non-zero alpha under the point. When there is no
// texture or its pixels cannot be read, the answer is true and the form counts as solid.
bool UI_clsForm::OpaqueAt(float x, float y) {
    gfx::ITexture* texture = formPicture_.Texture.get();
    int32_t rows = formPicture_.height;
    auto& table = UI().ResTable;
    if (!texture || resId_ != 0) {
        if (resId_ <= 0 || resId_ >= static_cast<int32_t>(table.size()) || !table[resId_].Texture) return true;
        texture = table[resId_].Texture.get();
        rows = table[resId_].height;
    }
    TexturePixels pixels;
    if (!ReadTexturePixels(texture, rows, pixels)) return true;
    // The row is one less than the distance from the top: on a form at (50, 100), the point (60,
    // 110) asks for row 9 and column 10.
    return AlphaAt(pixels, RoundEven(y - top_ - 1), RoundEven(x - left_)) != 0;
}

// Classifies the pointer and also drags the form. mouseDownInForm_ says that a press is under way,
// pressOnForm_ that it landed on a solid spot; dragging needs both.
int16_t UI_clsForm::MouseIn(float x, float y, int16_t IsClick, int16_t MouseDown, int16_t Dclick, int16_t itype) {
    int16_t code = kHitOutside;
    const bool inside = InsideRect(x, y, left_, top_, static_cast<float>(width_), static_cast<float>(height_));
    if (!inside || !RenderFlag()) {
        // A press that began on the form survives leaving its rectangle, so a fast drag is not
        // lost.
        if (MouseDown && !pressOnForm_) mouseDownInForm_ = kFalse;
    } else {
        // A plain hover query returns before any press state changes.
        if (itype == 1) return kHitHover;
        const bool pressStart = MouseDown && !mouseDownInForm_;
        auto pressCode = [&] {
            return Dclick ? kHitDoubleClick : IsClick ? kHitClick : !MouseDown ? kHitHover : kHitDown;
        };
        if (!picture_.empty() && targetAlpha_ > 0) {
            // Reading texture pixels is left to the start of a press, a click or a double click;
            // hovering and holding skip it.
            if (!IsClick && !Dclick && !pressStart) {
                code = MouseDown ? kHitDown : kHitHover;
            } else {
                pressOnForm_ = mouseDownInForm_ = kTrue;
                grabX_ = RoundEven(x - left_);
                grabY_ = RoundEven(y - top_);
                // A press on a transparent pixel counts as hovering and cannot start a drag.
                if (!OpaqueAt(x, y)) pressOnForm_ = kFalse;
                code = pressOnForm_ ? pressCode() : kHitHover;
            }
        } else {
            if (pressStart) {
                mouseDownInForm_ = kTrue;
                grabX_ = RoundEven(x - left_);
                grabY_ = RoundEven(y - top_);
            }
            pressOnForm_ = kTrue;
            code = pressCode();
        }
    }
    // Cleared before the drag test, so the call that reports the release no longer moves the form.
    if (!MouseDown) mouseDownInForm_ = kFalse;
    if (pressOnForm_ && canmove_ && mouseDownInForm_) {
        // Keeps the grabbed point under the pointer: pressed at x 130 on a form at 100, the grab
        // is 30, and a pointer at 200 puts the form at 170. left_ is written directly because
        // SetLeft could add the global offset a second time.
        left_ = x - static_cast<float>(grabX_);
        top_ = y - static_cast<float>(grabY_);
        LayoutFrame();
        LayoutTexts();
    }
    return code;
}

// A hit test that never moves the form. It keeps its own press flags, so calling it does not
// disturb a drag tracked by MouseIn.
int16_t UI_clsForm::CheckRect(float x, float y, int16_t IsClick, int16_t MouseDown) {
    if (!visible_) return kHitOutside;
    int16_t code = kHitOutside;
    if (!InsideRect(x, y, left_, top_, static_cast<float>(width_), static_cast<float>(height_))) {
        if (MouseDown && !rectHit_) rectPressed_ = kFalse;
    } else if (!picture_.empty() && targetAlpha_ > 0) {
        code = kHitHover;
        if (IsClick || (MouseDown && !rectPressed_)) {
            rectHit_ = rectPressed_ = kTrue;
            if (!OpaqueAt(x, y)) rectHit_ = kFalse;
        }
        if (rectHit_) code = IsClick ? kHitClick : !MouseDown ? kHitHover : kHitDown;
    } else {
        if (MouseDown && !rectPressed_) rectPressed_ = kTrue;
        rectHit_ = kTrue;
        code = IsClick ? kHitClick : !MouseDown ? kHitHover : kHitDown;
    }
    if (!MouseDown) rectPressed_ = kFalse;
    // On a picture form the last press or click decides: if it met a transparent pixel, the answer
    // stays outside until a later one meets a solid pixel.
    return rectHit_ ? code : int16_t{kHitOutside};
}

void UI_clsForm::SetTransparency(int16_t trans, int16_t bFadeEffect) {
    const int16_t alpha = WrapAlpha(trans);
    // FadeEffect compares with the old target and returns if it is unchanged, so targetAlpha_ must
    // be stored after this call.
    if (bFadeEffect) FadeEffect(alpha);
    else currentAlpha_ = alpha;
    targetAlpha_ = alpha;
}

// Just sets direction and start time; Render does the stepping and SetTransparency stores the
// target.
void UI_clsForm::FadeEffect(int16_t Trans) {
    if (Trans == targetAlpha_) return;
    fadeStep_ = currentAlpha_ < Trans ? 5 : -5;
    fading_ = kTrue;
    lastFadeTime_ = platform::sys::timeGetTime();
}

// Meant to be called repeatedly: the hidden time starts at the first call that finds the form
// hidden. A form shown again has no texture until this has composed it anew and Render has run.
void UI_clsForm::CheckAutoRelease() {
    if (visible_) {
        if (released_) {
            released_ = kFalse;
            ComposeSkin();
            // Replays from a copy because RenderToForm and RenderToFormQL may append to
            // paintList_, which would invalidate the iteration. The skin has to be composed first,
            // as the paints go onto it.
            const std::vector<PaintRecord> replay(paintList_.begin() + 1, paintList_.end());
            for (const PaintRecord& r : replay) {
                if (!r.skinName.empty()) RenderToForm(r.skinName, r.elementName, r.left, r.top, r.width, r.height, r.blend);
                else if (r.resId > 0) RenderToFormQL(r.resType, r.resId, r.left, r.top, r.blend);
            }
        }
        hiddenSince_ = 0;
        return;
    }
    if (skinName_.empty() || formSkinName_.empty() || released_) return;
    const uint32_t now = platform::sys::timeGetTime();
    // 0 means that no time is running, so a clock reading of 0 is stored as 1.
    if (hiddenSince_ == 0) hiddenSince_ = now == 0 ? 1 : now;
    // 120000 ms is two minutes.
    if (now - hiddenSince_ < 120000) return;
    UncountTexture(formPicture_.Texture.get());
    formPicture_.Texture = nullptr;
    released_ = kTrue;
}

// Each entry holds nine fields divided by zero characters: text, font name, size, colour, style,
// left, top, right, bottom. Missing fields are empty and read as 0, so an entry with three fields
// has a colour, style and rectangle of 0.
void UI_clsForm::PrintText(const std::vector<std::u16string>& TextArr) {
    textRecords_.assign(std::max<size_t>(TextArr.size(), 1), TextRecord{});
    textRuns_.assign(textRecords_.size(), u"");
    for (size_t i = 0; i < TextArr.size(); ++i) {
        // An empty entry still takes up its slot, so UpdateText indexes match the positions in
        // TextArr.
        if (TextArr[i].empty()) continue;
        std::vector<std::u16string_view> f;
        std::u16string_view rest = TextArr[i];
        // Eight splits at most; the ninth field takes the rest, including any further zero
        // characters.
        while (f.size() < 8) {
            const size_t zero = rest.find(u'\0');
            if (zero == std::u16string_view::npos) break;
            f.push_back(rest.substr(0, zero));
            rest.remove_prefix(zero + 1);
        }
        f.push_back(rest);
        f.resize(9);
        TextRecord& r = textRecords_[i];
        r.text = f[0];
        r.fontName = f[1];
        r.size = ClampInt16(ParseNumber(f[2]));
        // Goes through 64 bits, so 4294967295 and -1 both give 0xFFFFFFFF.
        r.colour = static_cast<uint32_t>(ParseNumber(f[3]));
        r.style = ClampInt16(ParseNumber(f[4]));
        r.left = static_cast<int32_t>(ParseNumber(f[5]));
        r.top = static_cast<int32_t>(ParseNumber(f[6]));
        r.right = static_cast<int32_t>(ParseNumber(f[7]));
        r.bottom = static_cast<int32_t>(ParseNumber(f[8]));
    }
    LayoutTexts();
}

// Turns the form-relative rectangles into screen positions, so it has to run after each move.
// textRuns_ must have as many entries as textRecords_.
void UI_clsForm::LayoutTexts() {
    bool any = false;
    for (size_t i = 0; i < textRecords_.size(); ++i) {
        const TextRecord& r = textRecords_[i];
        if (r.text.empty() && r.fontName.empty()) {
            textRuns_[i].clear();
            continue;
        }
        any = true;
        textRuns_[i] = MakeTextKey(r.text, r.fontName, r.size, r.colour, r.style,
                                   MakeRect(left_ + r.left, top_ + r.top, left_ + r.right, top_ + r.bottom));
    }
    // No font object is made for a form without text. An existing one is still called, so that
    // blanked runs replace those laid out before.
    if (!any && !textFont_) return;
    if (!textFont_) textFont_ = std::make_unique<UI_clsFont>();
    textFont_->DrawText(textRuns_, kTrue, kTrue, kTrue);
}

// A colour of 0 means keep the present one. An index out of range is ignored.
void UI_clsForm::UpdateText(std::u16string_view text, int16_t Index, uint32_t color) {
    if (Index < 0 || Index >= static_cast<int32_t>(textRecords_.size())) return;
    textRecords_[Index].text = text;
    if (color != 0) textRecords_[Index].colour = color;
    LayoutTexts();
}

void UI_clsForm::Clear() {
    // One blank record remains, so index 0 is still valid for UpdateText.
    textRecords_.assign(1, TextRecord{});
    textRuns_.assign(1, u"");
}

// After the first call Render no longer draws the text, which lets the caller place it above other
// drawing. Create and CreateFromSkin hand it back to Render.
void UI_clsForm::RenderText() {
    textSeparate_ = kTrue;
    if (textFont_) textFont_->Render(255);
}

void UI_clsForm::Delete() {
    Clear();
    for (auto& p : framePieces_) p = TextureInfo{};
    // The texture is uncounted while the pointer is still held; after the next line it could not
    // be named.
    UncountTexture(formPicture_.Texture.get());
    formPicture_.Texture = nullptr;
    if (textFont_) textFont_->Delete();
    textFont_.reset();
}

}  // namespace toolkit
