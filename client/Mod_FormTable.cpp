// The forms table and the control adders (part of Mod_Form).
#include "client/Mod_Form.h"

#include <limits>
#include <type_traits>

#include "platform/text/StringOps.h"

namespace Mod_Form {

namespace tk = toolkit;
namespace txt = platform::text;

namespace {

// The one table behind this namespace. forms holds a record for each window number, with slot 0
// present from the start, so forms.size() is count + 1 and the newest window's number equals
// count. order holds window numbers, and menus belong to the table, not to a single form.
struct FormTable {
    std::vector<std::unique_ptr<FormRecord>> forms;
    std::vector<int16_t> order;
    int16_t count = 0;
    ControlArray<tk::UI_clsMenu> menus;
    // Slot 0 is filled at once, so the first form that CreateForm pushes lands at index 1, the
    // number it also puts in order.
    FormTable() { forms.push_back(std::make_unique<FormRecord>()); }
};

// Built on the first call, so code that runs during the static initialisation of another source
// file can use the table as well.
FormTable& Table() {
    static FormTable table;
    return table;
}

constexpr uint32_t kMagentaKey = 0xFFFF00FFu;
// Typeface that both text-box adders pass; the escapes keep the two characters independent of the
// encoding the source is read in.
constexpr char16_t kAdderTypeface[] = u"\u5b8b\u4f53";  // 宋体

// A control position in the type of the member that takes it; outside that type: error 6.
template <class Position>
Position CheckedPosition(int64_t v) {
    // The sum arrives as int64_t, so the range test runs before the narrowing: for an int16_t
    // member, 32700 + 100 = 32800 exceeds 32767 and throws instead of wrapping to a negative
    // position. Position has to be an integer type, because numeric_limits::min() of a floating
    // type is its smallest positive value.
    if (v < std::numeric_limits<Position>::min() || v > std::numeric_limits<Position>::max())
        throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    return static_cast<Position>(v);
}

// Left and Top of a new control: the window's current position plus (x, y), in the type that the
// control's members take.
template <class Control, class Offset>
void PlaceControl(Control& c, FormRecord& f, Offset x, Offset y) {
    using Position = decltype(c.Left());
    // The type that Left() returns picks the branch at compile time. Floating members take the
    // plain sum, with no range check.
    if constexpr (std::is_floating_point_v<Position>) {
        c.SetLeft(static_cast<Position>(f.DxForm().Left()) + x);
        c.SetTop(static_cast<Position>(f.DxForm().Top()) + y);
    } else {
        // The window's coordinate is widened before the addition, so the sum is not formed in 32
        // bits. With a float offset the sum is a float and loses its fraction toward zero on the
        // way into the int64_t parameter: 10 + 2.7 passes 12.
        c.SetLeft(CheckedPosition<Position>(int64_t{f.DxForm().Left()} + x));
        c.SetTop(CheckedPosition<Position>(int64_t{f.DxForm().Top()} + y));
    }
}

// The steps AddPicture and AddPictureFromTexture share after loading the picture.
void PlacePicture(FormRecord& f, tk::UI_clsPicture& p, float x, float y, float width, float height,
                  int16_t visible, int16_t canMove, std::u16string_view tooltip, std::u16string_view text,
                  int32_t goodsId) {
    // Moving stays off while position, size and visibility are set; the caller's canMove is
    // applied only after them.
    p.Setcanmove(tk::kFalse);
    PlaceControl(p, f, x, y);
    p.Setwidth(width);
    p.Setheight(height);
    p.SetVisible(visible);
    p.Setcanmove(canMove);
    p.Settooltiptext(tooltip);
    // SetLeft and SetTop got the window position plus the offset; these keep the bare offset, so a
    // window at 100 with x = 20 gives Left 120 and OriginalLeft 20. The original size goes through
    // CLng, while Setwidth and Setheight took the floats.
    p.SetOriginalLeft(x);
    p.SetOriginalTop(y);
    p.SetOriginalWidth(txt::CLng(width));
    p.SetOriginalHeight(txt::CLng(height));
    p.SetGoods_ID(goodsId);
    p.Settext(text);
}

// The first steps the adders of scrolled panels share (formatted-text panels, tree views,
// grouped lists): a new control made from the skin's scroll-bar elements, then placed at the
// window's position plus (x, y).
template <class Control>
Control& AddScrolledPanel(FormRecord& f, ControlArray<Control>& array, int32_t x, int32_t y,
                          std::u16string_view skinName, std::u16string_view up, std::u16string_view down,
                          std::u16string_view thumb, std::u16string_view slot) {
    // The control is created before it is placed, and sizing is left to the caller because the
    // adders differ in it: AddSizedPanel sets the height first, AddListBoxEx the width.
    Control& c = array.Grow();
    c.CreateFromSkin(skinName, up, down, thumb, slot);
    PlaceControl(c, f, x, y);
    return c;
}

// The same with the height and then the width set (formatted-text panels and tree views).
template <class Control>
Control& AddSizedPanel(FormRecord& f, ControlArray<Control>& array, int16_t x, int16_t y, int16_t width,
                       int16_t height, std::u16string_view skinName, std::u16string_view up,
                       std::u16string_view down, std::u16string_view thumb, std::u16string_view slot) {
    Control& c = AddScrolledPanel(f, array, x, y, skinName, up, down, thumb, slot);
    c.Setheight(height);
    c.Setwidth(width);
    return c;
}

}  // namespace

// Runs for a form that CreateForm sets up and for slot 0 in InitFormTable. An array left out of
// this list would keep its controls when a window is created again. Menus are not among them, as
// they sit in the table.
void FormRecord::ResetArrays() {
    Buttons.Reset();
    Labels.Reset();
    ListBoxes.Reset();
    Pictures.Reset();
    ProgressBars.Reset();
    ScrollBars.Reset();
    TextBoxes.Reset();
    ComboBoxes.Reset();
    CmdFormats.Reset();
    TreeViews.Reset();
    Louvers.Reset();
    ListViews.Reset();
    Animations.Reset();
    ToolTips.Reset();
    ListBoxExs.Reset();
    Sliders.Reset();
}

// Maps an array number to that array's upper bound. A number without a case gives -1 rather than
// an error, so a new control array needs a case here as well as a line in ResetArrays.
int32_t FormRecord::ArrayUBound(int16_t arrayNumber) const {
    switch (arrayNumber) {
        case kButtons: return Buttons.UBound();
        case kLabels: return Labels.UBound();
        case kListBoxes: return ListBoxes.UBound();
        case kPictures: return Pictures.UBound();
        case kProgressBars: return ProgressBars.UBound();
        case kScrollBars: return ScrollBars.UBound();
        case kTextBoxes: return TextBoxes.UBound();
        case kComboBoxes: return ComboBoxes.UBound();
        case kCmdFormats: return CmdFormats.UBound();
        case kTreeViews: return TreeViews.UBound();
        case kLouvers: return Louvers.UBound();
        case kListViews: return ListViews.UBound();
        case kAnimations: return Animations.UBound();
        case kToolTips: return ToolTips.UBound();
        case kListBoxExs: return ListBoxExs.UBound();
        case kSliders: return Sliders.UBound();
        default: return -1;
    }
}

// Slot 0 is a valid argument; a negative number or one beyond the newest window throws. The
// reference stays good while CreateForm adds windows, since the vector moves only the owning
// pointers and not the records, but InitFormTable destroys the records above slot 0 and ends
// references to them.
FormRecord& Forms(int32_t window) {
    FormTable& t = Table();
    if (window < 0 || static_cast<size_t>(window) >= t.forms.size())
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return *t.forms[static_cast<size_t>(window)];
}

const std::vector<int16_t>& FormOrder() { return Table().order; }
// Hands out the vector itself, so a caller's reordering is what FormOrder shows next.
std::vector<int16_t>& MutableFormOrder() { return Table().order; }
// Slot 0 is not counted, so this is also the highest window number that Forms accepts.
int16_t FormCount() { return Table().count; }
ControlArray<tk::UI_clsMenu>& Menus() { return Table().menus; }

// Returns the table to its starting shape: the windows above slot 0 are destroyed, and the next
// new form gets number 1 again. Slot 0 keeps its record and has only its control arrays reset.
void InitFormTable() {
    FormTable& t = Table();
    t.order.clear();
    t.forms.resize(1);
    if (!t.forms[0]) t.forms[0] = std::make_unique<FormRecord>();
    t.forms[0]->ResetArrays();
    t.count = 0;
    t.menus.Reset();
}

// A window of 0 or less adds a form at the next number; a positive one sets up an existing form
// again and leaves order and count as they are. With two forms present, a call with 0 raises count
// to 3, appends 3 to order and puts the record at forms[3].
void CreateForm(const FrameFiles& frames, int16_t window) {
    FormTable& t = Table();
    FormRecord* record = nullptr;
    if (window <= 0) {
        // Window numbers are int16_t, so 32767 is the last one; the test stands before the
        // increment and leaves the table unchanged when it throws.
        if (t.count == INT16_MAX) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
        ++t.count;
        t.order.push_back(t.count);
        t.forms.push_back(std::make_unique<FormRecord>());
        record = t.forms.back().get();
    } else {
        record = &Forms(window);
    }
    record->DxForm().Create(frames, kMagentaKey);
    record->LayoutLeft = 99999;
    record->LayoutTop = 99999;
    record->DxForm().SetActive(tk::kTrue);
    // Done on both paths, so a window's controls must be added after CreateForm and added again
    // when it is set up anew.
    record->ResetArrays();
}

// An empty tooltip or font name and a font size or colour of 0 mean "leave as it is": the setter
// is skipped. A colour value of 0 can therefore not be set through this call. The caption is set
// even when empty.
void AddButton(int16_t window, std::u16string_view skinName, std::u16string_view buttonName,
               std::u16string_view caption, float x, float y, int16_t visible, std::u16string_view fontName,
               int16_t fontSize, uint32_t fontColor, std::u16string_view tooltip, int16_t rimFont) {
    FormRecord& f = Forms(window);
    tk::UI_clsButton& b = f.Buttons.Grow();
    b.CreateFromSkin(skinName, buttonName);
    b.SetIsRimFont(rimFont);
    PlaceControl(b, f, x, y);
    b.SetVisible(visible);
    if (!tooltip.empty()) b.Settooltiptext(tooltip);
    if (!fontName.empty()) b.SetFontName(fontName);
    if (fontSize != 0) b.SetfontSize(fontSize);
    if (fontColor != 0) b.Setfontcolor(fontColor);
    b.Setcaption(caption);
}

// Unlike in AddButton, font name, size and colour are passed on whatever they hold, so an empty
// name or a size of 0 reaches the label.
void AddLabel(int16_t window, std::u16string_view caption, float x, float y, uint32_t color,
              std::u16string_view fontName, int16_t fontSize, float width, float height, int16_t visible,
              int32_t style, int16_t rimFont, int16_t pointFont) {
    FormRecord& f = Forms(window);
    tk::UI_clsLabel& l = f.Labels.Grow();
    l.Create();
    l.SetIsRimFont(rimFont);
    l.SetIsPointFont(pointFont);
    PlaceControl(l, f, x, y);
    l.Setcolor(color);
    l.SetFontName(fontName);
    l.SetfontSize(fontSize);
    l.Setwidth(width);
    l.Setheight(height);
    l.SetVisible(visible);
    // The style comes in 32 bits but is handed on in 16, so 40000 is refused with the overflow
    // error instead of turning into -25536. The label is already in Labels by then.
    if (style < INT16_MIN || style > INT16_MAX) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    l.SetStyle(static_cast<int16_t>(style));
    l.Setcaption(caption);
}

void AddListBox(int16_t window, int32_t x, int32_t y, int32_t width, int32_t height, std::u16string_view skinName,
                std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                std::u16string_view slot, std::u16string_view background, std::u16string_view checkBox,
                std::u16string_view checkedBox, int16_t checkBoxType) {
    FormRecord& f = Forms(window);
    tk::UI_clsListBox& l = f.ListBoxes.Grow();
    // The size goes in with the skin elements and no setter repeats it; only the position follows.
    l.CreateFromSkin(skinName, up, down, thumb, slot, width, height, background, checkBox, checkedBox, checkBoxType);
    PlaceControl(l, f, x, y);
}

void AddListBoxEx(int16_t window, int32_t x, int32_t y, int32_t width, int32_t height,
                  std::u16string_view skinName, std::u16string_view up, std::u16string_view down,
                  std::u16string_view thumb, std::u16string_view slot) {
    FormRecord& f = Forms(window);
    // Takes the shared steps without AddSizedPanel, whose int16_t parameters would narrow the
    // 32-bit position and size.
    tk::UI_clsListBoxEx& l = AddScrolledPanel(f, f.ListBoxExs, x, y, skinName, up, down, thumb, slot);
    l.Setwidth(width);
    l.Setheight(height);
    l.SetfontSize(9);
    l.SetAlwaysSelect(tk::kTrue);
}

void AddPicture(int16_t window, const std::string& path, float x, float y, float width, float height,
                int16_t visible, int16_t canMove, std::u16string_view tooltip, std::u16string_view text,
                int32_t goodsId) {
    FormRecord& f = Forms(window);
    tk::UI_clsPicture& p = f.Pictures.Grow();
    // Loading comes first, so the caller's width and height, set in PlacePicture, are applied
    // last.
    p.LoadPicture(path, 0, 0, 0xFFFFFFFFu);
    PlacePicture(f, p, x, y, width, height, visible, canMove, tooltip, text, goodsId);
}

void AddPictureFromTexture(int16_t window, const tk::TextureRef& texture, float x, float y, float width,
                           float height, int16_t visible, int16_t canMove, std::u16string_view tooltip,
                           std::u16string_view text, int32_t goodsId) {
    FormRecord& f = Forms(window);
    tk::UI_clsPicture& p = f.Pictures.Grow();
    // The size is passed twice: through CLng for the load, then as floats in PlacePicture.
    p.LoadFromTexture(texture, txt::CLng(width), txt::CLng(height), 0, 0);
    PlacePicture(f, p, x, y, width, height, visible, canMove, tooltip, text, goodsId);
}

void AddProgressBar(int16_t window, float x, float y, std::u16string_view skinName, std::u16string_view barName) {
    FormRecord& f = Forms(window);
    tk::UI_clsProgressBar& p = f.ProgressBars.Grow();
    p.CreateFromSkin(skinName, barName);
    PlaceControl(p, f, x, y);
    p.SetTextType(0);
    p.SetBorder(tk::kFalse);
    p.SetTextColor(0xFFFFFFFFu);
}

void AddScrollBar(int16_t window, int32_t x, int32_t y, int32_t width, std::u16string_view skinName,
                  std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                  std::u16string_view slot) {
    FormRecord& f = Forms(window);
    // The bar is stored in Sliders, so ArrayUBound counts it under kSliders and not under
    // kScrollBars.
    tk::UI_clsScrollBar& s = f.Sliders.Grow();
    s.CreateFromSkin(skinName, up, down, thumb, slot, 1);
    PlaceControl(s, f, x, y);
    s.Setwidth(width);
}

void AddTextBox(int16_t window, float x, float y, float width, float height, const std::string& up,
                const std::string& down, const std::string& thumb, const std::string& slot, int16_t barSide,
                uint32_t textColor, int16_t style, int16_t password) {
    FormRecord& f = Forms(window);
    tk::UI_clsTextBox& t = f.TextBoxes.Grow();
    t.Create(up, down, thumb, slot, barSide, 10, style, 40, 24, password, std::string(), kAdderTypeface);
    PlaceControl(t, f, x, y);
    t.Setheight(height);
    t.Setwidth(width);
    t.SetTextColor(textColor);
    t.Settext(u"");
}

void AddTextBoxFromSkin(int16_t window, float x, float y, float width, float height, std::u16string_view skinName,
                        std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                        std::u16string_view slot, int16_t barSide, uint32_t textColor, int16_t style,
                        int16_t password) {
    FormRecord& f = Forms(window);
    tk::UI_clsTextBox& t = f.TextBoxes.Grow();
    // The size is given only here, and the casts drop the fraction: a width of 99.9 becomes 99.
    t.CreateFromSkin(skinName, up, down, thumb, slot, barSide, 10, style, static_cast<int32_t>(width),
                     static_cast<int32_t>(height), password, kAdderTypeface);
    PlaceControl(t, f, x, y);
    t.SetTextColor(textColor);
    t.Settext(u"");
}

void AddAnimation(int16_t window, const std::string& path, float x, float y, int32_t frameWidth,
                  int32_t frameHeight, int32_t sheetWidth, float sheetHeight, float frameCount, int16_t speed,
                  uint32_t colorKey) {
    FormRecord& f = Forms(window);
    tk::UI_clsAnimation& a = f.Animations.Grow();
    // CreateSprite takes the position itself, so the window's offset is added here and
    // PlaceControl is not needed.
    a.CreateSprite(path, static_cast<float>(f.DxForm().Left()) + x, static_cast<float>(f.DxForm().Top()) + y,
                   frameWidth, frameHeight, sheetWidth, sheetHeight, frameCount, speed, colorKey, 0, 0);
    a.SetVisible(tk::kTrue);
}

void AddAnimationFromTexture(int16_t window, const tk::TextureRef& texture, float x, float y, int32_t frameWidth,
                             int32_t frameHeight, int32_t sheetWidth, int32_t sheetHeight, int16_t frameCount,
                             int16_t speed) {
    FormRecord& f = Forms(window);
    tk::UI_clsAnimation& a = f.Animations.Grow();
    a.CreateSpriteEx(texture, frameWidth, frameHeight, sheetWidth, sheetHeight, frameCount, speed, 0, 0);
    PlaceControl(a, f, x, y);
    a.SetVisible(tk::kTrue);
}

void AddEngineAnimation(int16_t window, const std::vector<tk::TextureRef>& textures, float x, float y,
                        const std::vector<float>& widths, const std::vector<float>& heights, int16_t frameCount,
                        int16_t speed, const std::vector<float>& offsetsX, const std::vector<float>& offsetsY) {
    FormRecord& f = Forms(window);
    // Too few textures means no animation and no error: 4 textures for 5 frames compares 3 < 4 and
    // returns. The cast to a signed type makes an empty list count as -1 instead of wrapping.
    if (static_cast<int32_t>(textures.size()) - 1 < frameCount - 1) return;
    // Every per-frame list must cover the frames the animation will show.
    const size_t need = frameCount > 0 ? static_cast<size_t>(frameCount) : 0;
    // Tested before Grow, so a list that is too short throws without leaving a half-made animation
    // in the array.
    if (widths.size() < need || heights.size() < need || offsetsX.size() < need || offsetsY.size() < need)
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    tk::UI_clsAnimation& a = f.Animations.Grow();
    a.CreateSpriteQL(frameCount, speed, textures, offsetsX, offsetsY, widths, heights);
    PlaceControl(a, f, x, y);
    // Starts hidden, unlike the animations of the other two adders, so the caller has to show it.
    a.SetVisible(tk::kFalse);
}

void AddComboBox(int16_t window, float x, float y, float width, std::u16string_view skinName,
                 std::u16string_view comboName, std::u16string_view downButton, std::u16string_view up,
                 std::u16string_view down, std::u16string_view thumb, std::u16string_view slot,
                 std::u16string_view listBackground, int16_t visible) {
    FormRecord& f = Forms(window);
    tk::UI_clsComboBox& c = f.ComboBoxes.Grow();
    c.CreateFromSkin(skinName, comboName, downButton, up, down, thumb, slot, listBackground, txt::CLng(width));
    PlaceControl(c, f, x, y);
    c.SetVisible(visible);
}

void AddCmdFormat(int16_t window, int16_t x, int16_t y, int16_t width, int16_t height, std::u16string_view skinName,
                  std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                  std::u16string_view slot) {
    FormRecord& f = Forms(window);
    AddSizedPanel(f, f.CmdFormats, x, y, width, height, skinName, up, down, thumb, slot);
}

void AddTreeView(int16_t window, int16_t x, int16_t y, int16_t width, int16_t height, std::u16string_view skinName,
                 std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                 std::u16string_view slot) {
    FormRecord& f = Forms(window);
    tk::UI_clsTreeView& t = AddSizedPanel(f, f.TreeViews, x, y, width, height, skinName, up, down, thumb, slot);
    t.SetiRow_Height(20);
    t.SetiDistance_Shrink(10);
}

void AddLouver(int16_t window, int32_t left, int32_t top, int32_t width, int32_t height, int16_t frame,
               uint32_t fontColor, std::u16string_view fontName, int16_t fontSize, int16_t visible,
               int16_t rimFont, uint32_t rimColor) {
    FormRecord& f = Forms(window);
    tk::UI_clsLouver& l = f.Louvers.Grow();
    // Create gets the bare offsets; PlaceControl then replaces them with the window's position
    // plus the same offsets.
    l.Create(left, top, width, height, frame);
    PlaceControl(l, f, left, top);
    l.Setfontcolor(fontColor);
    l.SetFontName(fontName);
    l.SetfontSize(fontSize);
    l.Setwidth(width);
    l.Setheight(height);
    l.SetVisible(visible);
    l.SetIsRimFont(rimFont);
    l.SetRimColor(rimColor);
}

}  // namespace Mod_Form
