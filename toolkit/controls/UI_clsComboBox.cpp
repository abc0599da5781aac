/*
 * Joins a frame picture, a caption label, a button and a list box into a drop-down control. The
 * parts are made on first access, and a creator then gives them their pictures and sizes. Whether
 * the control is open is not stored separately: it is the visibility of the list. closedHeight_
 * keeps the height of the frame alone, while height_ grows with the open list, so layout and hit
 * tests use closedHeight_. MouseIn opens and closes the list and copies the chosen row into the
 * caption, ArrangeParts places the parts after a change, and Render draws them.
 */
#include "toolkit/controls/UI_clsComboBox.h"

#include <cmath>

#include "platform/system/ErrorTrap.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsListBox.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {

const std::u16string kComboFace = u"\u5b8b\u4f53";
const std::u16string kComboButtonFace = u"\u65b0\u5b8b\u4f53";

// A bar picture of three pieces of `element` (from `first`) composed `width` wide into a texture.
void ComposeFrame(const SkinElement& element, size_t first, int32_t width, TextureInfo& out) {
    // Moves three consecutive pieces to slots 0 to 2 of a temporary element, so with first = 3 the
    // pieces 3, 4 and 5 are composed like a normal bar. The pieces are cloned because scratch
    // frees its own bitmaps at the end and must not free those of the skin.
    SkinElement scratch;
    for (size_t i = 0; i < 3; ++i) {
        if (element.pieces[first + i]) scratch.pieces[i] = BitmapPtr(FreeImage_Clone(element.pieces[first + i].get()));
        scratch.widths[i] = element.widths[first + i];
        scratch.heights[i] = element.heights[first + i];
    }
    if (!scratch.pieces[0]) return;  // no pieces there: no picture
    FIBITMAP* bitmap = ComposeBarBitmap(scratch, width);
    if (!bitmap) return;
    // The texture is made from the bitmap's contents, so the composed bitmap is still this
    // function's to unload.
    out.Texture = BitmapToTexture(bitmap, &out.width, &out.height);
    FreeImage_Unload(bitmap);
}

void SurfaceSize(platform::gfx::ITexture* texture, int32_t& w, int32_t& h) {
    // Both sizes stay 0 for a null texture or a failed query, so callers get a defined result
    // without a separate error.
    w = h = 0;
    platform::gfx::SurfaceDesc desc;
    if (texture && !platform::gfx::Failed(texture->GetLevelDesc(0, &desc))) {
        w = static_cast<int32_t>(desc.width);
        h = static_cast<int32_t>(desc.height);
    }
}

}  // namespace

UI_clsComboBox::UI_clsComboBox() = default;

UI_clsComboBox::~UI_clsComboBox() { Delete(); }

// Creates the list on demand, so callers need no null check. After Delete, a call here makes a new
// list that has not been through a creator.
UI_clsListBox& UI_clsComboBox::InnerList() {
    if (!list_) list_ = std::make_unique<UI_clsListBox>();
    return *list_;
}

UI_clsLabel& UI_clsComboBox::CaptionLabel() {
    if (!caption_) caption_ = std::make_unique<UI_clsLabel>();
    return *caption_;
}

UI_clsButton& UI_clsComboBox::DownButton() {
    if (!button_) button_ = std::make_unique<UI_clsButton>();
    return *button_;
}

// Reading the list's visibility directly means there is no second flag that could fall out of step
// with what is drawn.
bool UI_clsComboBox::IsOpen() { return InnerList().Visible() != 0; }

// ---- properties ----

void UI_clsComboBox::SetLeft(float v) {
    if (v == left_) return;
    left_ = v;
    ArrangeParts();
}

void UI_clsComboBox::SetTop(float v) {
    if (v == top_) return;
    top_ = v;
    ArrangeParts();
}

int16_t UI_clsComboBox::fontSize() { return InnerList().fontSize(); }

void UI_clsComboBox::SetfontSize(int16_t v) {
    // The size is kept by the parts, not by the combo box: it goes to both list and caption, and
    // the getter reads it back from the list.
    InnerList().SetfontSize(v);
    CaptionLabel().SetfontSize(v);
}

uint32_t UI_clsComboBox::fontcolor() { return InnerList().fontcolor(); }

void UI_clsComboBox::Setfontcolor(uint32_t v) {
    InnerList().Setfontcolor(v);
    CaptionLabel().Setcolor(v);
}

float UI_clsComboBox::ListHeight() { return static_cast<float>(InnerList().height()); }

void UI_clsComboBox::SetListHeight(float v) { InnerList().Setheight(RoundEven(v)); }

float UI_clsComboBox::ListFontSize() { return InnerList().fontSize(); }

void UI_clsComboBox::SetListFontSize(float v) { InnerList().SetfontSize(ClampInt16(RoundEven(v))); }

void UI_clsComboBox::SetOriginalWidth(float v) {
    if (v == originalWidth_) return;
    // A source width of 0 would be a divisor in the scale below, so it is reported and the old
    // value stays. While width_ is still 0 no division takes place, and 0 is accepted.
    if (v == 0 && width_ > 0) {
        ReportIgnored("OriginalWidth", "UI_clsComboBox", 11, "source width 0");
        return;
    }
    originalWidth_ = v;
    // The scale stretches the source picture to the control: a width of 200 over a source width of
    // 100 gives 2.0.
    if (width_ > 0) frameScaleX_ = width_ / originalWidth_;
    ArrangeParts();
}

void UI_clsComboBox::SetOriginalHeight(float v) {
    if (v == originalHeight_) return;
    if (v == 0 && height_ > 0) {
        ReportIgnored("OriginalHeight", "UI_clsComboBox", 11, "source height 0");
        return;
    }
    originalHeight_ = v;
    // Same rule as for the width: a control 30 high over a source of 20 gives 1.5.
    if (height_ > 0) frameScaleY_ = height_ / originalHeight_;
    ArrangeParts();
}

void UI_clsComboBox::Settext(std::u16string_view v) {
    // Changes only the shown text. The row selected in the list stays as it is.
    text_ = v;
    CaptionLabel().Setcaption(v);
}

void UI_clsComboBox::SetTextColor(uint32_t v) {
    // Recolours the rows but not the caption label. Setfontcolor is the one that reaches both, and
    // it leaves textColor_ alone.
    InnerList().Setfontcolor(v);
    textColor_ = v;  // what the get reports from now on
}

int16_t UI_clsComboBox::ListCount() { return InnerList().Count(); }

int16_t UI_clsComboBox::listindex() { return InnerList().selectitem(); }

std::u16string UI_clsComboBox::ListIndexKey() {
    const int16_t row = InnerList().selectitem();
    // Row 0 means that nothing is selected, so there is no key to fetch.
    if (row == 0) return {};
    return InnerList().GetItemKey(row);
}

void UI_clsComboBox::Setlistindex(int16_t v) {
    // A value set again is taken again when the chosen row has moved since (by the mouse or a
    // removal).
    if (v == lastListIndex_ && v == InnerList().selectitem()) return;
    // Remembers the requested index for the comparison above, selects the row, then reads its text
    // back from the list so that the caption shows what that row holds.
    lastListIndex_ = v;
    InnerList().Selected(v);
    Settext(InnerList().list(v));
}

void UI_clsComboBox::SetFontName(std::u16string_view v) {
    if (v == fontName_) return;
    fontName_ = v;
    InnerList().SetFontName(v);
    CaptionLabel().SetFontName(v);
}

std::u16string UI_clsComboBox::DownButtonName() { return DownButton().ButtonSkinName(); }
std::u16string UI_clsComboBox::ScrollBarName() { return InnerList().ScrollBarName(); }
std::u16string UI_clsComboBox::ListBoxBGName() { return InnerList().BackGroundName(); }

// ---- creation ----

void UI_clsComboBox::Defaults() {
    // Used by Create and CreateEx. CreateFromSkin does not call it and so keeps an earlier
    // position, text and font name. The fields are set directly, without the setters' layout step,
    // because the creators arrange the parts at their end.
    visible_ = kTrue;
    left_ = top_ = 0;
    frameScaleX_ = frameScaleY_ = 1.0f;
    text_.clear();
    lastListIndex_ = 0;
    fontName_ = kComboFace;
    textColor_ = ARGB(255, 0, 0, 0);
}

void UI_clsComboBox::Create(const std::string& frameTexture, const std::string& adownTexture,
                            const std::string& TexScrollTop, const std::string& TexScrollBot,
                            const std::string& TexScrollMid, const std::string& TexScrollSlot) {
    Defaults();
    // The old picture is uncounted while its pointer is still held, and the record is emptied
    // before the load so that no old texture or size remains if the load does not complete.
    UncountTexture(frameImage_.Texture.get());
    frameImage_ = TextureInfo{};
    LoadTextureFile(frameImage_, frameTexture, ARGB(255, 255, 0, 255));  // a missing file stops here
    CountTexture(frameImage_.Texture.get());
    width_ = originalWidth_ = static_cast<float>(frameImage_.width);
    height_ = originalHeight_ = closedHeight_ = static_cast<float>(frameImage_.height);
    DownButton().Create(adownTexture, 0, 0, kComboButtonFace, 9, ARGB(255, 255, 255, 255), ARGB(255, 255, 255, 255));
    UI_clsListBox& list = InnerList();
    list.Create(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, "", ARGB(255, 255, 255, 255), 0);
    // A hidden list is the closed state, so each creator hides it.
    list.SetVisible(kFalse);
    list.SetfontSize(9);
    list.SetFontName(kComboFace);
    list.SetLeft(0);
    list.SetTop(0);
    // This width is provisional: ArrangeParts at the end sets it to width_ - 2 and moves the list
    // below the frame.
    list.Setwidth(RoundEven(width_));
    list.Setheight(140);
    CaptionLabel().Create();
    CaptionLabel().SetFontName(kComboFace);
    // Comes last because centring needs the final heights of button and caption as well as
    // closedHeight_.
    ArrangeParts();
}

void UI_clsComboBox::CreateEx(TextureRef frameTexture, TextureRef adownTexture, FIBITMAP* TexScrollTop,
                              FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot) {
    Defaults();
    UncountTexture(frameImage_.Texture.get());
    frameImage_ = TextureInfo{};
    frameImage_.Texture = std::move(frameTexture);
    // A ready texture brings no size with it, so the size is read from its top level. It has to be
    // known before width_ and height_ are taken from it.
    SurfaceSize(frameImage_.Texture.get(), frameImage_.width, frameImage_.height);
    width_ = originalWidth_ = static_cast<float>(frameImage_.width);
    height_ = originalHeight_ = closedHeight_ = static_cast<float>(frameImage_.height);
    int32_t bw = 0, bh = 0;
    SurfaceSize(adownTexture.get(), bw, bh);
    DownButton().CreateEx(std::move(adownTexture), bw, bh, kComboFace, 10, ARGB(255, 0, 0, 0),
                          ARGB(255, 255, 255, 255), 0, 0);
    CountTexture(frameImage_.Texture.get());
    UI_clsListBox& list = InnerList();
    list.CreateEx(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, TextureRef(), ARGB(255, 255, 255, 255), 0);
    list.SetVisible(kFalse);
    list.SetLeft(0);
    list.SetTop(0);
    list.SetFontName(kComboFace);
    list.SetfontSize(9);
    list.Setwidth(RoundEven(width_));
    list.Setheight(140);
    list.Setfontcolor(ARGB(255, 255, 255, 255));
    list.SetAlphaColor(ARGB(255, 0, 0, 0));
    list.SetTransparency(200);
    CaptionLabel().Create();
    CaptionLabel().SetFontName(kComboFace);
    ArrangeParts();
}

void UI_clsComboBox::CreateFromSkin(std::u16string_view SkinName, std::u16string_view ComboBoxName,
                                    std::u16string_view DownButtonName, std::u16string_view SB_ButtonUpName,
                                    std::u16string_view SB_ButtonDownName, std::u16string_view SB_ButtonRollName,
                                    std::u16string_view SB_ButtonSlotName, std::u16string_view ListBoxBGName,
                                    int32_t width) {
    // The first skin of the name is the one a combo box takes.
    if (const SkinElement* element = FindSkinElement(SkinName, SkinSection::ComBoxs, ComboBoxName)) {
        // The old pictures are dropped only when the skin element was found. With an unknown name
        // the former frame stays, and the sizes set below are taken from it.
        UncountTexture(frameImage_.Texture.get());
        UncountTexture(hoverFrameImage_.Texture.get());
        frameImage_ = TextureInfo{};
        hoverFrameImage_ = TextureInfo{};
        // Pieces 0 to 2 make the normal frame and 3 to 5 the one under the pointer. If the second
        // set is absent, hoverFrameImage_ stays empty and Render uses the normal frame.
        ComposeFrame(*element, 0, width, frameImage_);
        ComposeFrame(*element, 3, width, hoverFrameImage_);
        CountTexture(frameImage_.Texture.get());
        CountTexture(hoverFrameImage_.Texture.get());
    }
    visible_ = kTrue;
    frameScaleX_ = frameScaleY_ = 1.0f;
    // A font chosen before the creation is kept, and the list gets it below.
    if (fontName_.empty()) fontName_ = kComboFace;
    skinName_ = SkinName;
    comboBoxName_ = ComboBoxName;
    width_ = originalWidth_ = static_cast<float>(frameImage_.width);
    height_ = originalHeight_ = closedHeight_ = static_cast<float>(frameImage_.height);
    DownButton().CreateFromSkin(SkinName, DownButtonName);
    DownButton().SetVisible(kTrue);
    UI_clsListBox& list = InnerList();
    list.CreateFromSkin(SkinName, SB_ButtonUpName, SB_ButtonDownName, SB_ButtonRollName, SB_ButtonSlotName,
                        RoundEven(width_), 100, ListBoxBGName, u"", u"", 0);
    list.SetVisible(kFalse);
    list.SetFontName(fontName_);
    list.SetAlphaColor(ARGB(255, 145, 184, 252));
    list.SetTransparency(200);
    list.SetAlwaysSelect(kTrue);
    CaptionLabel().Create();
    CaptionLabel().SetFontName(kComboFace);
    ArrangeParts();
}

void UI_clsComboBox::SetWidthHeight(int32_t ComboBoxWidth, int32_t ComboBoxHeight, int32_t buttonWidth,
                                    int32_t ButtonHeight) {
    // Both values become divisors below. The check comes before the first assignment, so a refused
    // call changes nothing.
    if (ComboBoxWidth == 0 || ComboBoxHeight == 0) {
        ReportIgnored("SetWidthHeight", "UI_clsComboBox", 11, "source size 0");
        return;
    }
    originalWidth_ = static_cast<float>(ComboBoxWidth);
    originalHeight_ = static_cast<float>(ComboBoxHeight);
    // The button gets its new size before ArrangeParts, which uses that size to centre and
    // right-align it.
    DownButton().Setwidth(static_cast<float>(buttonWidth));
    DownButton().Setheight(static_cast<float>(ButtonHeight));
    // The frame keeps its size on screen and only the source area changes: a control 150 wide with
    // ComboBoxWidth 300 gets scale 0.5, and 300 source pixels again cover 150.
    frameScaleX_ = width_ / originalWidth_;
    frameScaleY_ = height_ / originalHeight_;
    ArrangeParts();
}

// ---- layout ----

void UI_clsComboBox::ArrangeParts() {
    UI_clsListBox& list = InnerList();
    UI_clsButton& button = DownButton();
    UI_clsLabel& caption = CaptionLabel();
    // height_ includes the list while it is open, so using it here would push the list down by its
    // own height and centre the button too low.
    const float H = closedHeight_;
    list.SetLeft(RoundEven(left_));
    list.SetTop(RoundEven(top_ + H));
    // Halves in whole numbers so that the part sits on a full pixel offset: with H = 24 and a
    // button 17 high, 7 / 2 gives 3.
    button.SetTop(top_ + static_cast<float>(RoundEven(H - button.height()) / 2));
    caption.SetTop(top_ + static_cast<float>(RoundEven(H - caption.height()) / 2));
    list.Setwidth(RoundEven(width_ - 2));
    // Leaves 5 pixels free at the right edge: with left 0, width 100 and a button 16 wide, the
    // button starts at 79.
    button.SetLeft(left_ + width_ - button.width() - 5);
    caption.SetLeft(left_ + 4);
    // Has to follow the moves above, because the border is computed from the list's current
    // position and size.
    BuildListBorder();
}

void UI_clsComboBox::BuildListBorder() {
    UI_clsListBox& list = InnerList();
    const auto L = static_cast<float>(list.Left()), T = static_cast<float>(list.Top());
    const auto W = static_cast<float>(list.width()), H = static_cast<float>(list.height());
    const uint32_t c = kComboBorderColour;
    // Four strips, 2 pixels thick, in the order left, top, right, bottom. With L = 10 and W = 98
    // the right strip covers 109 to 111, and the top strip, 102 wide from 9, ends at 111 too, so
    // the corners close.
    SetQuad(L - 1, T - 1, 2, H + 2, c, c, c, c, listBorder_[0].Quad);
    SetQuad(L - 1, T - 1, W + 4, 2, c, c, c, c, listBorder_[1].Quad);
    SetQuad(L + W + 1, T - 1, 2, H + 2, c, c, c, c, listBorder_[2].Quad);
    SetQuad(L - 1, T + H, W + 4, 2, c, c, c, c, listBorder_[3].Quad);
}

// ---- rows ----

void UI_clsComboBox::AddItem(std::u16string_view itemText, std::u16string_view key) {
    InnerList().add(itemText, 0, key, ARGB(255, 255, 255, 255));
}

void UI_clsComboBox::Clear() {
    InnerList().Clear();
    Settext(u"");
    // Row numbers from before the clearing mean nothing now, so the remembered index goes back to
    // 0, the value for no row.
    lastListIndex_ = 0;
}

std::u16string UI_clsComboBox::list(int16_t index) { return InnerList().list(index); }

void UI_clsComboBox::RemoveItem(int16_t index) {
    // Must be checked before the removal, since afterwards the index may name another row. The
    // comparison is by text, so removing a different row with the same text empties the caption as
    // well.
    if (CaptionLabel().caption() == InnerList().list(index)) Settext(u"");
    InnerList().ReMove(index);
}

// ---- mouse and drawing ----

void UI_clsComboBox::Close() {
    InnerList().SetVisible(kFalse);
    // Takes back the list's share that opening added to height_.
    height_ = closedHeight_;
}

// MouseDown comes before IsClick here, but the button and the list take IsClick first. All are
// int16_t, so the compiler won't notice a wrong order in the calls below.
int32_t UI_clsComboBox::MouseIn(int32_t x, int32_t y, int16_t MouseDown, int16_t IsClick) {
    if (!visible_ || !RenderFlagOn()) return 0;
    UI_clsListBox& list = InnerList();
    const float LH = static_cast<float>(list.height());
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    // The area reaches over the list even while it is closed, which is why the result further down
    // also asks for open or onClosedPart.
    if (!InsideRect(fx, fy, left_, top_, width_, closedHeight_ + LH)) {
        // Only a press outside closes the list. Moving the pointer away leaves it open.
        if (MouseDown) Close();
        isHover_ = kFalse;
        return 0;
    }
    // The state on entry is kept, so one call can't both open the list and pass it the same click.
    const bool open = list.Visible() != 0;
    const bool onClosedPart = fy <= top_ + closedHeight_;
    int32_t result = 0;
    // A press outranks a click and a click outranks hovering. Below a closed frame the result
    // stays 0.
    if (open || onClosedPart) result = MouseDown ? kHitDown : IsClick ? kHitClick : kHitHover;
    const int16_t b = DownButton().MouseIn(fx, fy, IsClick, MouseDown, 0);
    const int32_t r = open ? list.MouseIn(x, y, IsClick, MouseDown, 0) : 0;
    // A click on the frame and a click reported by the button are joined in one condition, so a
    // click that satisfies both toggles the list once, not twice.
    if ((IsClick && onClosedPart) || b == kHitClick) {
        if (open) {
            Close();
        } else {
            list.SetVisible(kTrue);
            // With a frame 20 high and a list of 140 this gives 162; the 2 makes room for the
            // lower border strip.
            height_ = closedHeight_ + LH + 2;
            result = kHitClick;
        }
    }
    if (r == kHitClick) {
        // Without a selected row the caption keeps its text, but the click still closes the list.
        if (list.selectitem() > 0) Settext(list.list(list.selectitem()));
        Close();
    }
    isHover_ = onClosedPart ? kTrue : kFalse;
    return result;
}

void UI_clsComboBox::Render() {
    if (!visible_) return;
    UI_clsListBox& list = InnerList();
    if (list.Visible() && RenderFlagOn()) {
        // The plain border is for controls without a skin name. Its quads carry only colours, so
        // the bound texture is removed before they are drawn.
        if (comboBoxName_.empty()) {
            UnbindTexture();
            for (const auto& quad : listBorder_) DrawUntexturedQuad(quad.Quad);
        }
        // Drawn before the frame, caption and button, so these lie on top wherever they overlap
        // the list.
        list.Render();
    }
    // Frames made without a hover picture keep their normal picture under the pointer.
    const TextureInfo& frame = isHover_ && hoverFrameImage_.Texture ? hoverFrameImage_ : frameImage_;
    // The source size is drawn with the scale, so it must be above 0 in both directions. Without a
    // picture the caption and the button are still drawn.
    if (frame.Texture && originalWidth_ > 0 && originalHeight_ > 0)
        DrawSprite(frame.Texture.get(), 0, 0, originalWidth_, originalHeight_, left_, top_, frameScaleX_,
                   frameScaleY_, 0, ARGB(255, 255, 255, 255), kFalse);
    CaptionLabel().Render();
    DownButton().Render();
}

void UI_clsComboBox::Delete() {
    // Both pictures are uncounted before the references are reset, because the count works on the
    // pointers.
    UncountTexture(frameImage_.Texture.get());
    UncountTexture(hoverFrameImage_.Texture.get());
    frameImage_.Texture.reset();
    hoverFrameImage_.Texture.reset();
    // Tests the members directly instead of using the accessors, which would create a missing part
    // just to delete it. Since each pointer is reset, the destructor can run this again after an
    // explicit Delete.
    if (caption_) caption_->Delete();
    caption_.reset();
    if (list_) list_->Delete();
    list_.reset();
    if (button_) button_->Delete();
    button_.reset();
}

}  // namespace toolkit
