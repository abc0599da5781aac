// The text box's creation, plain properties, geometry setters, whole text and release.
#include "toolkit/controls/UI_clsTextBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/system/Clock.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_ErrorReport.h"

namespace toolkit {

namespace {
constexpr char16_t kReference[] = u"\u9e70";  // 鹰: the height of a text row
}

// The constructor and destructor are defined here, not in the header, because the header only
// forward-declares UI_clsScrollBar and the unique_ptr needs the full type to destroy it.
UI_clsTextBox::UI_clsTextBox() = default;

UI_clsTextBox::~UI_clsTextBox() { Delete(); }

// Makes the bar on first use, so even a read such as VisibleScrollBar or SkinName gives a box
// without a bar an empty one. The reference lasts until DropScrollBar, Delete or a Create call
// without a bar destroys the object.
UI_clsScrollBar& UI_clsTextBox::ScrollBar() {
    if (!ScrollBar_) ScrollBar_ = std::make_unique<UI_clsScrollBar>();
    return *ScrollBar_;
}

// Tests the pointer instead of calling ScrollBar(), so asking for the width never creates a bar.
int16_t UI_clsTextBox::BarWidth() { return ScrollBar_ ? static_cast<int16_t>(ScrollBar_->width()) : 0; }

// ---- creation ----------------------------------------------------------------------------------

void UI_clsTextBox::Reset(int16_t itype, int16_t iWidth, int16_t iHeight, int16_t password,
                          std::u16string_view fontName, int16_t iFontSize) {
    // Textures are uncounted before assign destroys the records that refer to them. Each list then
    // keeps one blank entry in slot 0, so real entries start at index 1. The scroll bar is left
    // alone; the Create calls deal with it afterwards.
    for (auto& f : FaceList_) UncountTexture(f.Texture.get());
    FaceList_.assign(1, UI_FaceRecord{});
    for (auto& c : Cells_) UncountTexture(c.Texture.get());
    Cells_.assign(1, UI_TextCell{});
    CharPictures_.clear();
    ReleaseRuns(1);
    MessageLines_.assign(1, UI_MessageLine{});
    s_.Visible = kTrue;
    s_.bPassword = password;
    s_.Left = 0;
    s_.Top = 0;
    s_.width = iWidth;
    s_.height = iHeight;
    s_.FontName = std::u16string(fontName);
    s_.fontSize = iFontSize;
    s_.TextColor = 0xFF000000u;
    s_.CursorColor = 0xFF000000u;
    s_.FrameColor = 0xFFFFFFFFu;
    s_.Focus = kFalse;
    s_.Style = itype;
    s_.MaxLine = 100;
    s_.NumberSpeak = 10;
    s_.SelStart = s_.SelEnd = -1;
    s_.CaretColumn = s_.CaretCell = 0;
}

// The bar must already have its pictures, since its width sets the text area, and WidthFrame must
// be set. For a 200 by 100 box at 0, 0 with a 16 pixel bar, a frame of 2 and ScrPos 2,
// ScrollColumn is 18, the bar goes to x 184, and the text area starts at 2, 2 and is 180 wide and
// 96 high.
void UI_clsTextBox::PlaceBarAndTextArea(int16_t ScrPos) {
    UI_clsScrollBar& bar = ScrollBar();
    s_.ScrollColumn = static_cast<int16_t>(bar.width() + 2);
    bar.SetTop(RoundEven(s_.Top));
    bar.Setheight(RoundEven(s_.height));
    if (ScrPos != 1 && ScrPos != 2) {
        s_.ScrollBarStyle = 0;  // the bar stays at x 0 and the text area is left as it was
        return;
    }
    s_.ScrollBarStyle = ScrPos;
    bar.SetLeft(RoundEven(ScrPos == 1 ? s_.Left : s_.Left + s_.width - static_cast<float>(bar.width())));
    s_.TextLeft = ScrPos == 1 ? s_.Left + s_.ScrollColumn : s_.Left + s_.WidthFrame;
    s_.TextTop = s_.Top + s_.WidthFrame;
    s_.TextWidth = s_.width - s_.ScrollColumn - s_.WidthFrame;
    s_.TextHeight = s_.height - 2.0f * s_.WidthFrame;
    SetBorderQuads();
}

// Draws three sides and leaves open the one where the bar stands. With the bar on the left, a 200
// wide box at 0 with ScrollColumn 18 and frame 2 gets its top strip from x 18 to 200 and its right
// strip at x 198. For other bar styles the quads keep their old contents.
void UI_clsTextBox::SetBorderQuads() {
    const float L = s_.Left, T = s_.Top, W = s_.width, H = s_.height, C = s_.ScrollColumn, F = s_.WidthFrame;
    const uint32_t b = kBorderColour;
    if (s_.ScrollBarStyle == 1) {
        SetQuad(L + C, T, W - C, F, b, b, b, b, s_.BorderQuads[0]);
        SetQuad(L + W - F, T, F, H, b, b, b, b, s_.BorderQuads[1]);
        SetQuad(L + C, T + H - F, W - C, F, b, b, b, b, s_.BorderQuads[2]);
    } else if (s_.ScrollBarStyle == 2) {
        SetQuad(L, T, W - C, F, b, b, b, b, s_.BorderQuads[0]);
        SetQuad(L, T, F, H, b, b, b, b, s_.BorderQuads[1]);
        SetQuad(L, T + H - F, W - C, F, b, b, b, b, s_.BorderQuads[2]);
    }
}

// TextHeight must be set first. The division drops a partial row: with rows of 14 pixels plus the
// gap of 2, a height of 96 gives 6 rows and 95 gives 5. A height given through SetRowHeight is
// overwritten here, so a later font change loses it.
void UI_clsTextBox::MeasureRowHeight() {
    int16_t w = 0, h = 0;
    GetTextExtent(kReference, s_.FontName, s_.fontSize, &w, &h);
    s_.RowHeight = std::max<int16_t>(h, 1);  // a font that measures nothing still gets one pixel
    s_.VisibleRows = static_cast<int16_t>(RoundEven(s_.TextHeight) / (s_.RowHeight + 2));
}

// The quad stores finished corners and colours, so it has to be rebuilt after each change of
// position, size or FrameColor.
void UI_clsTextBox::BuildBackground() {
    const uint32_t c = s_.FrameColor;
    SetQuad(s_.Left, s_.Top, s_.width, s_.height, c, c, c, c, s_.BackgroundQuad);
}

// Runs last in all three Create calls: it needs the text area and font already set, and it
// measures the row height before the first cell is centred by it.
void UI_clsTextBox::FinishCreate(bool oneLineCentred) {
    // A first index above the last is an empty range, as slot 0 holds no character.
    s_.FirstVisible = 1;
    s_.LastVisible = 0;
    s_.Alpha = 255;
    MeasureRowHeight();
    BuildBackground();
    // The blank cell in slot 0 carries the place where the text begins. Centred, a text area 24
    // high at top 0 with 14 pixel rows puts it at y 5, half of the 10 pixels left over.
    UI_TextCell& origin = Cells_[0];
    origin.X = RoundEven(s_.TextLeft);
    origin.Y = oneLineCentred ? RoundEven(s_.TextTop + RoundEven(s_.TextHeight - s_.RowHeight) / 2)
                              : RoundEven(s_.TextTop);
    // A message list is read-only, so it starts disabled; SetEnabled and setFocus also refuse it
    // the focus.
    if (s_.Style == 3) {
        s_.Focus = kFalse;
        s_.Enabled = kFalse;
    } else {
        s_.Enabled = kTrue;
    }
    s_.TypeShow = 2;
    s_.TypeRoll = 1;
}

// The unnamed path argument is not used. An empty ScrollTop alone decides that the box has no bar;
// the other three names are not looked at.
void UI_clsTextBox::Create(const std::string& ScrollTop, const std::string& ScrollBot, const std::string& ScrollMid,
                           const std::string& ScrollSlot, int16_t ScrPos, int16_t iFontSize, int16_t itype,
                           int16_t iWidth, int16_t iHeight, int16_t password, const std::string&,
                           std::u16string_view fontName) {
    Reset(itype, iWidth, iHeight, password, fontName, iFontSize);
    s_.WidthFrame = 2;
    if (!ScrollTop.empty()) {
        ScrollBar().Create(ScrollTop, ScrollBot, ScrollMid, ScrollSlot, 0, kFalse);
        PlaceBarAndTextArea(ScrPos);
        // Max is raised before the value is set, because Value runs only from 0 to Max.
        ScrollBar().SetMax(1);
        ScrollBar().SetValue(1);
    } else {
        // These are the same steps as DropScrollBar, so a change to one belongs in both.
        if (ScrollBar_) ScrollBar_->Delete();
        ScrollBar_.reset();
        s_.ScrollBarStyle = 3;
        s_.ScrollColumn = 0;
        s_.TextLeft = s_.Left;
        s_.TextTop = s_.Top;
        s_.TextWidth = s_.width;
        s_.TextHeight = s_.height;
    }
    FinishCreate(itype == 1);
}

// No bar: the text takes the whole box.
void UI_clsTextBox::DropScrollBar() {
    if (ScrollBar_) ScrollBar_->Delete();
    ScrollBar_.reset();
    // Style 3 stands for no bar; SetWidthFrame and SetBorderQuads act only on styles 1 and 2 and
    // so skip such a box.
    s_.ScrollBarStyle = 3;
    s_.ScrollColumn = 0;
    s_.TextLeft = s_.Left;
    s_.TextTop = s_.Top;
    s_.TextWidth = s_.width;
    s_.TextHeight = s_.height;
}

void UI_clsTextBox::CreateEx(FIBITMAP* ScrollTop, FIBITMAP* ScrollBot, FIBITMAP* ScrollMid, FIBITMAP* ScrollSlot,
                             int16_t ScrPos, int16_t iFontSize, int16_t itype, int16_t iWidth, int16_t iHeight,
                             int16_t password, std::u16string_view fontName) {
    Reset(itype, iWidth, iHeight, password, fontName, iFontSize);
    s_.WidthFrame = 2;
    // Only the first bitmap is tested; the other three are passed on as they come.
    if (ScrollTop) {
        ScrollBar().CreateEx(ScrollTop, ScrollBot, ScrollMid, ScrollSlot, 0);
        ScrollBar().SetMax(1);
        ScrollBar().SetValue(0);
        PlaceBarAndTextArea(ScrPos);
    } else {
        DropScrollBar();
    }
    FinishCreate(false);
}

void UI_clsTextBox::CreateFromSkin(std::u16string_view skinName, std::u16string_view up, std::u16string_view down,
                                   std::u16string_view thumb, std::u16string_view slot, int16_t ScrPos,
                                   int16_t iFontSize, int16_t itype, int32_t iWidth, int32_t iHeight,
                                   int16_t password, std::u16string_view fontName) {
    // Reset takes 16-bit sizes, so the values are clamped for it and the full ones are written
    // back afterwards: a width of 40000 passes through as 32767 and ends as 40000.
    Reset(itype, static_cast<int16_t>(std::clamp(iWidth, -32768, 32767)),
          static_cast<int16_t>(std::clamp(iHeight, -32768, 32767)), password, fontName, iFontSize);
    s_.width = static_cast<float>(iWidth);
    s_.height = static_cast<float>(iHeight);
    // A one-line box gets no bar here even when a skin piece is named, whereas Create and CreateEx
    // go by the first picture alone.
    if (!up.empty() && itype != 1) {
        ScrollBar().CreateFromSkin(skinName, up, down, thumb, slot, 0);
        ScrollBar().SetMax(1);
        ScrollBar().SetValue(0);
        PlaceBarAndTextArea(ScrPos);
    } else {
        DropScrollBar();
    }
    FinishCreate(false);
}

// ---- properties --------------------------------------------------------------------------------

void UI_clsTextBox::SetTransparency(int16_t trans) {
    // The value wraps instead of stopping at 255: 256 becomes 0 and 300 becomes 44. The background
    // quad is rebuilt because its corners hold the old alpha.
    s_.Alpha = static_cast<int16_t>(trans % 256);
    s_.FrameColor = static_cast<uint32_t>(SetAlpha(s_.Alpha, s_.FrameColor));
    BuildBackground();
}

// Repeats the text area sums of PlaceBarAndTextArea with the new frame width. Without a bar at the
// left or right, the width is only stored.
void UI_clsTextBox::SetWidthFrame(int16_t v) {
    s_.WidthFrame = v;
    if (s_.ScrollBarStyle != 1 && s_.ScrollBarStyle != 2) return;
    s_.TextLeft = s_.ScrollBarStyle == 1 ? s_.Left + s_.ScrollColumn : s_.Left + v;
    s_.TextTop = s_.Top + v;
    s_.TextWidth = s_.width - s_.ScrollColumn - v;
    s_.TextHeight = s_.height - 2.0f * v;
    SetBorderQuads();
}

void UI_clsTextBox::SetRowHeight(int16_t v) {
    // Besides refusing useless heights, this keeps the divisor v + 2 below from reaching zero.
    // With a text height of 96, a row height of 22 gives 4 visible rows.
    if (v < 1) {
        ReportIgnored("RowHeight", "UI_clsTextBox", 5, "a row height below 1");
        return;
    }
    s_.RowHeight = v;
    s_.VisibleRows = static_cast<int16_t>(RoundEven(s_.TextHeight) / (v + 2));
}

void UI_clsTextBox::SetEnabled(int16_t v) {
    s_.Enabled = v;
    // Disabling takes the focus away; enabling again does not give it back.
    if (v == kFalse || s_.Style == 3) s_.Focus = kFalse;
}

int16_t UI_clsTextBox::VisibleScrollBar() { return ScrollBar().Visible(); }
void UI_clsTextBox::SetVisibleScrollBar(int16_t v) { ScrollBar().SetVisible(v); }

// The ends may be in either order, as when a selection runs backwards: start 8 and end 3 give 5.
int32_t UI_clsTextBox::SelLength() const { return std::abs(s_.SelEnd - s_.SelStart); }

// Set SelStart first, since the end is worked out from it: start 3 and length 4 put both the end
// and the caret at 7. The result is not checked against the number of cells.
void UI_clsTextBox::SetSelLength(int32_t v) {
    s_.SelEnd = s_.SelStart + v;
    s_.CaretColumn = s_.SelEnd;
}

// Only the row height and row count are measured again; cells already made keep their pictures in
// the old font.
void UI_clsTextBox::SetFontName(std::u16string_view v) {
    if (v == s_.FontName) return;
    s_.FontName = std::u16string(v);
    MeasureRowHeight();
}

void UI_clsTextBox::SetfontSize(int16_t v) {
    if (v == s_.fontSize) return;
    s_.fontSize = v;
    MeasureRowHeight();
}

std::u16string UI_clsTextBox::ScrollBarName() { return ScrollBar().ScrollBarName(); }
std::u16string UI_clsTextBox::SkinName() { return ScrollBar().SkinName(); }

void UI_clsTextBox::SetFrameColor(uint32_t v) {
    s_.FrameColor = v;
    BuildBackground();
}

void UI_clsTextBox::setFocus(int16_t v) {
    s_.Focus = v;
    // The request is stored first and then overruled for a disabled box or a message list, so
    // GetFocus reports what was really granted.
    if (s_.Enabled != kTrue || s_.Style == 3) s_.Focus = kFalse;
    // Backdated by 500 milliseconds, so the blink counts as half a second old. The arithmetic is
    // unsigned, so the difference from the current time stays right when the clock wraps past
    // zero.
    s_.BlinkStart = platform::sys::timeGetTime() - 500;
}

// ---- geometry ----------------------------------------------------------------------------------

// After a move or resize: the background again, then the rows of the style (a message list is told
// how it changed and by how much).
void UI_clsTextBox::Relayout(int16_t kind, int32_t distance) {
    BuildBackground();
    if (s_.Style == 1) RelayoutOneLine();
    else if (s_.Style == 2) RelayoutMultiLine();
    else if (s_.Style == 3) {
        RelayoutMessageList(kind, distance);
        PlaceBorders();
    }
}

void UI_clsTextBox::SetLeft(float v) {
    if (v == s_.Left) return;
    // The old position is kept to pass on the distance moved: from 10 to 25 gives 15, limited to
    // the int16_t range. The other geometry setters pass 0.
    const float old = s_.Left;
    s_.Left = v;
    s_.TextLeft = v;
    Relayout(kMovedSideways, ClampInt16(RoundEven(v - old)));
}

void UI_clsTextBox::SetTop(float v) {
    if (v == s_.Top) return;
    s_.Top = v;
    s_.TextTop = v;
    Relayout(kMovedUpDown, 0);
}

void UI_clsTextBox::Setwidth(float v) {
    if (v == s_.width) return;
    s_.width = v;
    if (s_.Style == 1) s_.TextWidth = v;
    Relayout(kNewWidth, 0);
}

void UI_clsTextBox::Setheight(float v) {
    if (v == s_.height) return;
    s_.height = v;
    s_.TextHeight = v;
    Relayout(kNewHeight, 0);
}

// ---- whole text ----------------------------------------------------------------------------------

const UI_clsTextBox::CharPicture& UI_clsTextBox::CharPictureOf(std::u16string_view shown, uint32_t colour,
                                                                bool underline) {
    // The key holds everything the picture depends on, so a change of font or colour makes a new
    // entry and needs no clearing. The returned reference survives later insertions in the map but
    // not the clear below, so copy what is needed before asking for another picture.
    CharPictureKey key{std::u16string(shown), s_.FontName, s_.fontSize, colour, underline};
    if (auto it = CharPictures_.find(key); it != CharPictures_.end()) return it->second;
    // Typing never meets this many different pictures; a bound all the same.
    if (CharPictures_.size() >= 4096) CharPictures_.clear();
    CharPicture picture;
    picture.Texture = TextToTextureEx(shown, s_.FontName, s_.fontSize, colour, &picture.Width, &picture.Height,
                                      &picture.Baseline, false, underline, false,
                                      IsPointFontFace(s_.FontName, s_.fontSize));
    return CharPictures_.emplace(std::move(key), std::move(picture)).first->second;
}

UI_TextCell UI_clsTextBox::CharCell(std::u16string_view ch, uint32_t colour, bool underline) {
    UI_TextCell cell;
    // The cell keeps the real character even in a password box; only the picture made from shown
    // is an asterisk.
    cell.Text = std::u16string(ch);
    const std::u16string_view shown = s_.bPassword && s_.Style == 1 ? std::u16string_view(u"*") : ch;
    const CharPicture& picture = CharPictureOf(shown, colour, underline);
    cell.Texture = picture.Texture;
    // Cells share one cached texture, but it is counted once per cell, matching the uncount per
    // cell in Reset and Delete.
    CountTexture(cell.Texture.get());
    // Without a texture the cell takes no room, whatever size was reported.
    cell.Width = cell.Texture ? picture.Width : 0;
    cell.Height = cell.Texture ? picture.Height : 0;
    cell.OffsetY = picture.Baseline;
    return cell;
}

// ---- release -----------------------------------------------------------------------------------

void UI_clsTextBox::ReleaseRuns(size_t from) {
    // Only runs with FaceIndex 0 are uncounted; face runs are skipped because face pictures are
    // uncounted through FaceList_. Slot 0 survives even when from is 0. A from beyond the list
    // would make the resize add blank runs.
    for (size_t i = from; i < MessageRuns_.size(); ++i)
        if (MessageRuns_[i].FaceIndex == 0) UncountTexture(MessageRuns_[i].Texture.get());
    MessageRuns_.resize(std::max<size_t>(from, 1));
}

// Also run by the destructor, and may be called again, as it then finds only the blank entries.
// The plain fields in s_ keep their values until the next Reset.
void UI_clsTextBox::Delete() {
    for (auto& c : Cells_) UncountTexture(c.Texture.get());
    Cells_.assign(1, UI_TextCell{});
    CharPictures_.clear();
    ReleaseRuns(1);
    for (auto& f : FaceList_) UncountTexture(f.Texture.get());
    FaceList_.assign(1, UI_FaceRecord{});
    if (ScrollBar_) ScrollBar_->Delete();
    ScrollBar_.reset();
    CharMetrics_.assign(1, CharMetric{});
}

}  // namespace toolkit
