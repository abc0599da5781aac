// The form builder: one window and its controls from a UI description (part of Mod_Form).
#include <FreeImage.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "client/FormValues.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Form {

namespace tk = toolkit;
namespace txt = platform::text;
using platform::xml::Element;

namespace {

// The function-local static exists from first use, so no other static initialiser can read it too
// early. An empty value means "not set yet"; ProgramFolder() fills it in then.
std::string& FolderSetting() {
    static std::string folder;
    return folder;
}

// The engine picture last fetched for a "UseRes" reference; each fetch replaces it.
mod_QuillonEx::EnginePictureSet& FetchedPicture() {
    // Callers get a reference to this one set, not a snapshot. Code that keeps the reference must
    // finish with it before the next fetch, which would change the textures and sizes under it.
    static mod_QuillonEx::EnginePictureSet set;
    return set;
}

// One statement of the build: a failure skips it alone.
template <class F>
bool BuildStep(F&& statement) {
    // An exception derived from std::exception ends the step and gives false, but effects made
    // before the throw stay. This is also how a missing attribute read with value() or an empty
    // set read with at(0) turns into a skipped step. Other exception types pass through.
    try {
        statement();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The index is the kind number, and three places share it: this table, the switch in
// BuildControl() and the position of each count in the window's text. The third count (index 2),
// for instance, belongs to "Pic" elements and leads to Picture(). A kind moved or added in one
// place must be changed in all three, along with the size 13.
constexpr const char16_t* kKindCodes[13] = {u"Btn", u"Lab", u"Pic", u"Pro", u"Tex", u"Lis", u"Tre",
                                            u"Ani", u"Com", u"For", u"Lie", u"Sub", u"Sli"};
constexpr uint32_t kBuilderColourKey = 0xFFFF00FFu;

// No separator is put between the two parts, so the program folder has to end with one or the
// relative path has to begin with one.
std::string ImagePath(const std::u16string& relative) {
    return platform::sys::NormalizeSlashes(ProgramFolder() + txt::ToUtf8(relative));
}

// The numbers drive the engine lookup, while the texts keep both parts as the description wrote
// them, so that Picture() can put the reference together again.
struct PictureKey {
    int32_t group = 0, number = 0;
    std::u16string groupText, numberText;
};

// "UseRes:<group>:<number>": the two parts, or nothing when either is missing or no number.
std::optional<PictureKey> ParseUseRes(const std::u16string& text) {
    // "UseRes:3:12" splits into "UseRes", "3" and "12" and gives group 3, number 12. The first
    // part is not compared with anything, and parts after the third are ignored.
    const std::vector<std::u16string> parts = txt::Split(text, u":");
    if (parts.size() < 3) return std::nullopt;
    const auto group = StrictNumberValue(parts[1]), number = StrictNumberValue(parts[2]);
    // The group must lie in 0 to 255. The number has no range check of its own here, so a negative
    // one that parses is passed on.
    if (!group || !number || *group < 0 || *group > 255) return std::nullopt;
    return PictureKey{*group, *number, parts[1], parts[2]};
}

// The widest or tallest list, grouped list or combo box a description may ask for: lists and
// combo boxes compose a picture of their full size, so a larger one would only exhaust memory,
// and the grouped list's layout sums pixels of its width.
constexpr int32_t kLargestComposedSide = 8192;

// Zero is accepted; negative sides and those above 8192 are refused. Callers test this before the
// adder runs, so a refused control leaves no entry in its array.
bool ComposableSide(int32_t side) { return side >= 0 && side <= kLargestComposedSide; }

// The farthest from the client area's corner a grouped list may be placed: its layout adds its
// width and its scroll bar's to its position.
constexpr int64_t kFarthestPlacement = int64_t{1} << 24;

// The sum is taken in 64 bits because two int32_t values can overflow 32. With the window at 100,
// an offset of 16777116 gives exactly 16777216 and passes; one more is refused. The same limit
// holds on the negative side.
bool Placeable(int32_t windowSide, int32_t offset) {
    const int64_t at = int64_t{windowSide} + offset;
    return at >= -kFarthestPlacement && at <= kFarthestPlacement;
}

// Matches the word anywhere in the text, not just at the start. A file path that contains it is
// therefore treated as an engine reference and never loaded as a file; ParseUseRes() then decides
// whether the reference is usable.
bool IsUseRes(const std::u16string& text) { return text.find(u"UseRes") != std::u16string::npos; }

bool IsLineSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A count list entry without the blanks and line breaks around it.
std::u16string CountEntry(const std::u16string& text) {
    // b and e bound a half-open range. For text made only of blanks the first loop moves b up to
    // e, the second does not run, and the result is empty. Blanks between other characters stay.
    size_t b = 0, e = text.size();
    while (b < e && IsLineSpace(text[b])) ++b;
    while (e > b && IsLineSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// The control elements "<window>/<code><k>" selects, looked up once: the first element of each
// name below the window elements of that name, and the highest k each kind has.
class ControlElements {
public:
    // Reads the children of every window element with the given name, so several elements of that
    // name act as one pool of controls. The index is built once, which spares a search of the tree
    // for each control.
    ControlElements(const Element& root, std::u16string_view windowName) {
        for (const Element& w : root.ChildElements()) {
            if (w.Name() != windowName) continue;
            for (const Element& c : w.ChildElements()) {
                const std::u16string name = c.Name();
                // emplace leaves an existing entry alone, so of two elements with the same name
                // the earlier one wins.
                byName_.emplace(name, c);
                for (int kind = 0; kind < 13; ++kind) {
                    const std::u16string_view code = kKindCodes[kind];
                    // The name must be longer than its code, which guarantees that digits is not
                    // empty when its first character is read below. The comparison is
                    // case-sensitive.
                    if (name.size() <= code.size() || name.compare(0, code.size(), code) != 0) continue;
                    const std::u16string digits = name.substr(code.size());
                    // Find() builds names from plain numbers, so "Btn01" could never be looked up
                    // and must not raise the maximum. The limit of five digits keeps std::stoi
                    // within range and still covers each count that fits in 16 bits.
                    if (digits[0] == u'0' || digits.size() > 5) continue;
                    bool allDigits = true;
                    for (char16_t d : digits) allDigits = allDigits && d >= u'0' && d <= u'9';
                    // Holds the highest number seen, not how many elements there are: "Btn1" and
                    // "Btn7" alone give 7, and Find() returns an empty element for 2 to 6.
                    if (allDigits) highest_[kind] = std::max(highest_[kind], std::stoi(txt::ToUtf8(digits)));
                }
            }
        }
    }
    // An unknown name gives a default Element, which BuildControl() tests and skips. The kind
    // indexes the code table unchecked, so it must be 0 to 12.
    Element Find(int kind, int32_t number) const {
        auto it = byName_.find(std::u16string(kKindCodes[kind]) + txt::CStr(number));
        return it == byName_.end() ? Element() : it->second;
    }
    int32_t Highest(int kind) const { return highest_[kind]; }

private:
    std::unordered_map<std::u16string, Element> byName_;
    // Stays 0 for a kind without elements, which makes the build loop for that kind run zero
    // times.
    int32_t highest_[13] = {};
};

// The skin name and the four scroll-bar element names that skinned panels are created with.
struct SkinAndBarNames {
    // SkinAndBar() fills these by position. All five are strings, so a changed order would still
    // compile but swap the names.
    std::u16string skin, up, down, roll, slot;
};

// Serves one window: BuildWindow() comes first, then BuildControl() for each control. Both store
// the element being built in element_, from which the attribute readers take their values. The
// position fields live on between calls, so the order of the calls affects the result.
class FormBuilder {
public:
    FormBuilder(const Element& root, std::u16string_view windowName, int16_t window)
        : windowName_(windowName), window_(window), elements_(root, windowName) {}
    const ControlElements& Elements() const { return elements_; }

    void BuildWindow(const Element& element);
    void BuildControl(int kind, int32_t number);

private:
    // Keeps "attribute absent" apart from "attribute empty". Methods use it where absence must
    // drop the control, and Own() where an empty text will do.
    AttrText A(std::u16string_view name) const { return element_.Attribute(name); }
    std::u16string Own(std::u16string_view name) const { return A(name).value_or(u""); }
    // "SN", "SB_Up", "SB_Down", "SB_Roll", "SB_Slot"; nothing when any of them is absent.
    std::optional<SkinAndBarNames> SkinAndBar() const;
    void ReadPosition(bool withWidth, bool withHeight);
    // Looks the record up on each call. With no record for the window number the lookup fails, so
    // the first use of it belongs inside a BuildStep.
    FormRecord& Record() { return Forms(window_); }

    void Button();
    void Label();
    void Picture();
    void ProgressBar();
    void TextBox();
    void ListBox();
    void TreeView();
    void Animation();
    void ComboBox();
    void CmdFormat();
    void ListBoxEx();
    void FormPart();
    void Slider();

    std::u16string windowName_;
    int16_t window_;
    ControlElements elements_;
    Element element_;
    // Carried over from one element to the next. If "Btn1" has X=10 and "Btn2" has no X, the
    // second is also placed at 10. W and H start with the window's own size, so in a window 400
    // wide a first label without W becomes 400 wide. The window's X and Y are not stored here, so
    // X and Y start at 0.
    int32_t X = 0, Y = 0, W = 0, H = 0;
};

// All or nothing: callers drop the control when one of the five names is absent. An attribute that
// is present but empty still counts as given.
std::optional<SkinAndBarNames> FormBuilder::SkinAndBar() const {
    AttrText skin = A(u"SN"), up = A(u"SB_Up"), down = A(u"SB_Down"), roll = A(u"SB_Roll"), slot = A(u"SB_Slot");
    if (!skin || !up || !down || !roll || !slot) return std::nullopt;
    return SkinAndBarNames{std::move(*skin), std::move(*up), std::move(*down), std::move(*roll), std::move(*slot)};
}

// A coordinate that is absent or no number keeps its former value. A false flag leaves W or H
// untouched even when the element has that attribute, so a button or slider does not change the
// height the next control may inherit.
void FormBuilder::ReadPosition(bool withWidth, bool withHeight) {
    if (auto v = NumberValue(A(u"X"))) X = *v;
    if (auto v = NumberValue(A(u"Y"))) Y = *v;
    if (withWidth)
        if (auto v = NumberValue(A(u"W"))) W = *v;
    if (withHeight)
        if (auto v = NumberValue(A(u"H"))) H = *v;
}

// Creates the window's surface from a skin, an engine picture or an image file, then applies size,
// position and flags. Most steps are guarded one by one, so a failed picture still leaves a window
// with its size and caption.
void FormBuilder::BuildWindow(const Element& element) {
    element_ = element;
    tk::UI_clsForm* form = nullptr;
    BuildStep([&] { form = &Record().DxForm(); });
    if (!form) return;  // no such record: every step on it fails
    // value() throws when the attribute is absent or no number; the step is then skipped and W
    // keeps its starting 0.
    BuildStep([&] { W = NumberValue(A(u"W")).value(); });
    BuildStep([&] { H = NumberValue(A(u"H")).value(); });
    const std::u16string skin = Own(u"SN");
    // A skin name takes precedence, and "Pic" is then not read. Without "FSN" the value() call
    // throws before CreateFromSkin() runs, but the setters further down are still applied.
    if (!skin.empty()) {
        BuildStep([&] { form->CreateFromSkin(skin, A(u"FSN").value(), W, H); });
    } else {
        const std::u16string pic = Own(u"Pic");
        const FrameFiles none{};
        if (IsUseRes(pic)) {
            const auto key = ParseUseRes(pic);
            bool fetched = false;
            // fetched stays false both for a reference that does not parse and for a failed engine
            // call. The window is then created without a picture instead of being given up.
            if (key)
                fetched = BuildStep([&] { FetchedPicture() = mod_QuillonEx::GetPictureTextures(key->group, key->number); });
            // Runs whether or not the fetch worked, and before the texture is loaded into the
            // form.
            BuildStep([&] { form->Create(none, kBuilderColourKey); });
            if (fetched) {
                const auto& set = FetchedPicture();
                BuildStep([&] {
                    form->LoadPicFormTexture(set.Textures.at(0), static_cast<int32_t>(txt::RoundHalfEven(set.Width.at(0))),
                                             static_cast<int32_t>(txt::RoundHalfEven(set.Height.at(0))), 0, 0);
                });
            }
            // Stores the reference text as the description gives it, even if nothing was fetched.
            // The file branch stores a full path in the same property, so code reading it must
            // expect both forms.
            BuildStep([&] { form->SetPicture(txt::ToUtf8(pic)); });
        } else {
            BuildStep([&] { form->Create(none, kBuilderColourKey); });
            BuildStep([&] { form->SetPicture(ImagePath(pic)); });
        }
    }
    // Set after creation, so the description's size replaces whatever size the skin or picture
    // gave the form.
    BuildStep([&] { form->Setwidth(W); });
    BuildStep([&] { form->Setheight(H); });
    // Read back from the form instead of taken from W and H, so the original size is what the form
    // really holds, even if a setter above was skipped. It must therefore follow both of them.
    form->SetOriginalWidth(form->width());
    form->SetOriginalHeight(form->height());
    // Alignment goes first, so an explicit X or Y is applied on top of it.
    if (auto v = NumberValue(A(u"Al"))) form->SetAlignment(*v);
    if (auto v = NumberValue(A(u"X"))) form->SetLeft(*v);
    if (auto v = NumberValue(A(u"Y"))) form->SetTop(*v);
    // Taken once alignment, X and Y are applied; moved further up, it would record a position the
    // window does not keep.
    Record().DesignLeft = form->Left();
    Record().DesignTop = form->Top();
    if (auto v = BooleanValue(A(u"Vi"))) form->SetVisible(*v);
    if (auto v = BooleanValue(A(u"CM"))) form->Setcanmove(*v);
    if (auto v = A(u"Ca")) form->Setcaption(*v);
}

// A gap in the numbering is normal and simply builds nothing. element_ must be set before the
// switch, because each builder method reads its attributes through it.
void FormBuilder::BuildControl(int kind, int32_t number) {
    Element e = elements_.Find(kind, number);
    if (!e) return;
    element_ = e;
    switch (kind) {
        case 0: Button(); break;
        case 1: Label(); break;
        case 2: Picture(); break;
        case 3: ProgressBar(); break;
        case 4: TextBox(); break;
        case 5: ListBox(); break;
        case 6: TreeView(); break;
        case 7: Animation(); break;
        case 8: ComboBox(); break;
        case 9: CmdFormat(); break;
        case 10: ListBoxEx(); break;
        case 11: FormPart(); break;
        case 12: Slider(); break;
        default: break;
    }
}

// The control just made: the adder grew the array (also when it failed after that).
#define QX_CREATED(array, before) (Record().array.UBound() > (before))

// Follows the pattern of most builders: read the position, collect the attributes, give up if a
// required one is missing, call the adder, then set the extras on the new control. The position is
// read first, so even a dropped button passes its X and Y on to later controls. Only the tip may
// be absent here.
void FormBuilder::Button() {
    ReadPosition(false, false);
    const std::u16string tip = Own(u"Ti");
    const AttrText skin = A(u"SN"), name = A(u"BSN"), caption = A(u"Ca"), font = A(u"FN");
    const auto visible = BooleanValue(A(u"Vi"));
    // The 16 limits the value to 16 bits, so that the cast to int16_t below does not change it.
    const auto size = NumberValue(A(u"FS"), 16);
    // Parsed as a signed number and later cast to uint32_t, which keeps the bit pattern: -1
    // becomes 0xFFFFFFFF. Colours with the top bit set can thus be written as negative numbers.
    const auto colour = NumberValue(A(u"FC"));
    const auto rim = BooleanValue(A(u"RF"));
    if (!skin || !name || !caption || !visible || !font || !size || !colour || !rim) return;
    // Must be read before the adder runs; the comparison afterwards is how the builder learns that
    // a control was added.
    const int32_t before = Record().Buttons.UBound();
    BuildStep([&] {
        AddButton(window_, *skin, *name, *caption, static_cast<float>(X), static_cast<float>(Y), *visible, *font,
                  static_cast<int16_t>(*size), static_cast<uint32_t>(*colour), tip, *rim);
    });
    if (!QX_CREATED(Buttons, before)) return;
    // The adder appends, so the new control sits at the highest index.
    tk::UI_clsButton& b = Record().Buttons(Record().Buttons.UBound());
    if (auto v = BooleanValue(A(u"En"))) BuildStep([&] { b.SetEnabled(*v); });
}

// Every property goes to the adder in one call, so nothing is set afterwards and no check for a
// new entry is needed. Only the caption may be absent.
void FormBuilder::Label() {
    ReadPosition(true, true);
    const std::u16string caption = Own(u"Ca");
    const auto colour = NumberValue(A(u"FC"));
    const AttrText font = A(u"FN");
    const auto size = NumberValue(A(u"FS"), 16);
    const auto visible = BooleanValue(A(u"Vi"));
    const auto style = NumberValue(A(u"St"));
    const auto rim = BooleanValue(A(u"RF"));
    if (!colour || !font || !size || !visible || !style || !rim) return;
    BuildStep([&] {
        AddLabel(window_, caption, static_cast<float>(X), static_cast<float>(Y), static_cast<uint32_t>(*colour), *font,
                 static_cast<int16_t>(*size), static_cast<float>(W), static_cast<float>(H), *visible, *style, *rim,
                 tk::kFalse);
    });
}

// A picture from an engine picture keeps the frame's own size as its original size and is
// drawn at W x H.
void FormBuilder::Picture() {
    // Needed in both branches: the file branch creates the picture at this size, and the engine
    // branch applies it at the end.
    ReadPosition(true, true);
    const std::u16string pic = Own(u"Pic");
    const auto visible = BooleanValue(A(u"Vi"));
    const auto canMove = BooleanValue(A(u"CM"));
    const AttrText tip = A(u"Ti");
    const int32_t before = Record().Pictures.UBound();
    std::optional<PictureKey> key;
    if (IsUseRes(pic)) {
        key = ParseUseRes(pic);
        // A bad reference or a failed fetch drops the picture. Going on would use whatever an
        // earlier fetch left in the shared set.
        if (!key ||
            !BuildStep([&] { FetchedPicture() = mod_QuillonEx::GetPictureTextures(key->group, key->number); }))
            return;
        if (!visible || !canMove || !tip) return;
        const auto& set = FetchedPicture();
        BuildStep([&] {
            // at(0) throws on a set without frames, so an empty engine picture adds nothing and
            // the method ends at the check below.
            AddPictureFromTexture(window_, set.Textures.at(0), static_cast<float>(X), static_cast<float>(Y),
                                  set.Width.at(0), set.Height.at(0), *visible, *canMove, *tip, u"", 0);
        });
    } else {
        if (!visible || !canMove || !tip) return;
        BuildStep([&] {
            AddPicture(window_, ImagePath(pic), static_cast<float>(X), static_cast<float>(Y), static_cast<float>(W),
                       static_cast<float>(H), *visible, *canMove, *tip, u"", 0);
        });
    }
    if (!QX_CREATED(Pictures, before)) return;
    tk::UI_clsPicture& p = Record().Pictures(Record().Pictures.UBound());
    // The reference is rebuilt from its two parts, which drops anything else in the text:
    // "UseRes:3:12:9" is stored as "UseRes:3:12".
    if (key)
        BuildStep([&] { p.SetPicturePath(txt::ToUtf8(u"UseRes:" + key->groupText + u":" + key->numberText)); });
    BuildStep([&] { p.Setwidth(static_cast<float>(W)); });
    BuildStep([&] { p.Setheight(static_cast<float>(H)); });
}

// Only the skin and the bar's name are required. The other attributes are applied one at a time if
// present and readable, so one bad value leaves the rest in force.
void FormBuilder::ProgressBar() {
    ReadPosition(false, false);
    const std::u16string style = Own(u"St");
    const AttrText skin = A(u"SN"), name = A(u"PBN");
    if (!skin || !name) return;
    const int32_t before = Record().ProgressBars.UBound();
    BuildStep([&] { AddProgressBar(window_, static_cast<float>(X), static_cast<float>(Y), *skin, *name); });
    if (!QX_CREATED(ProgressBars, before)) return;
    tk::UI_clsProgressBar& p = Record().ProgressBars(Record().ProgressBars.UBound());
    if (auto v = BooleanValue(A(u"Vi"))) BuildStep([&] { p.SetVisible(*v); });
    if (auto v = A(u"FN")) BuildStep([&] { p.SetFontName(*v); });
    if (auto v = NumberValue(A(u"FS"), 16)) BuildStep([&] { p.SetTextSize(static_cast<int16_t>(*v)); });
    if (auto v = NumberValue(A(u"FC"))) BuildStep([&] { p.SetTextColor(static_cast<uint32_t>(*v)); });
    if (auto v = NumberValue(style, 16)) BuildStep([&] { p.SetStyle(static_cast<int16_t>(*v)); });
    if (auto v = NumberValue(A(u"TT"), 16)) BuildStep([&] { p.SetTextType(static_cast<int16_t>(*v)); });
    if (auto v = A(u"Te")) BuildStep([&] { p.Settext(*v); });
    if (auto v = RealValue(A(u"Va"))) BuildStep([&] { p.SetValue(*v); });
}

void FormBuilder::TextBox() {
    ReadPosition(true, true);
    // A missing or unreadable style becomes 0, which matches no branch below, so no text box is
    // built.
    const int32_t style = NumberValue(Own(u"St")).value_or(0);
    const auto colour = NumberValue(A(u"FC"));
    const int32_t before = Record().TextBoxes.UBound();
    // Style 1 needs a colour and the password flag and passes no image names. Styles 2 and 3 need
    // the skin, the scroll-bar names and "SBS" instead, and do not read "Pwd".
    if (style == 1) {
        const auto password = BooleanValue(A(u"Pwd"));
        if (!colour || !password) return;
        BuildStep([&] {
            AddTextBox(window_, static_cast<float>(X), static_cast<float>(Y), static_cast<float>(W),
                       static_cast<float>(H), "", "", "", "", 0, static_cast<uint32_t>(*colour), 1, *password);
        });
    } else if (style == 2 || style == 3) {
        const auto bar = SkinAndBar();
        const auto side = NumberValue(A(u"SBS"), 16);
        if (!colour || !bar || !side) return;
        BuildStep([&] {
            AddTextBoxFromSkin(window_, static_cast<float>(X), static_cast<float>(Y), static_cast<float>(W),
                               static_cast<float>(H), bar->skin, bar->up, bar->down, bar->roll, bar->slot,
                               static_cast<int16_t>(*side),
                               static_cast<uint32_t>(*colour), static_cast<int16_t>(style), tk::kFalse);
        });
    } else {
        return;
    }
    if (!QX_CREATED(TextBoxes, before)) return;
    tk::UI_clsTextBox& t = Record().TextBoxes(Record().TextBoxes.UBound());
    if (auto v = BooleanValue(A(u"Vi"))) BuildStep([&] { t.SetVisible(*v); });
    if (auto v = BooleanValue(A(u"En"))) BuildStep([&] { t.SetEnabled(*v); });
    if (auto v = NumberValue(A(u"Tra"), 16)) BuildStep([&] { t.SetZorder(static_cast<int16_t>(*v)); });
    // Derived from the control's current Zorder, so it must follow the "Tra" step. Order 1 gives 0
    // and any other gives 255; without "Tra" the order the control was created with decides.
    BuildStep([&] { t.SetTransparency(t.Zorder() == 1 ? 0 : 255); });
    if (auto v = A(u"FN")) BuildStep([&] { t.SetFontName(*v); });
    if (auto v = NumberValue(A(u"FS"), 16)) BuildStep([&] { t.SetfontSize(static_cast<int16_t>(*v)); });
    if (auto v = NumberValue(A(u"CC"))) BuildStep([&] { t.SetCursorColor(static_cast<uint32_t>(*v)); });
    BuildStep([&] { t.PictureInfoCopy(); });
}

void FormBuilder::ListBox() {
    ReadPosition(true, true);
    const AttrText skin = A(u"SN"), up = A(u"SB_Up"), down = A(u"SB_Down"), roll = A(u"SB_Roll"),
                   slot = A(u"SB_Slot"), background = A(u"CBN"), checkBox = A(u"CBSN");
    // Parsed as a number and turned back into text for the adder, so a value that is no number
    // drops the list instead of reaching it.
    const auto checked = NumberValue(A(u"CBT"));
    if (!skin || !up || !down || !roll || !slot || !background || !checkBox || !checked) return;
    if (!ComposableSide(W) || !ComposableSide(H)) return;
    const int32_t before = Record().ListBoxes.UBound();
    BuildStep([&] {
        AddListBox(window_, X, Y, W, H, *skin, *up, *down, *roll, *slot, *background, *checkBox, txt::CStr(*checked), 0);
    });
    if (!QX_CREATED(ListBoxes, before)) return;
    tk::UI_clsListBox& l = Record().ListBoxes(Record().ListBoxes.UBound());
    if (auto v = BooleanValue(A(u"Vi"))) BuildStep([&] { l.SetVisible(*v); });
    if (auto v = BooleanValue(A(u"AS"))) BuildStep([&] { l.SetAlwaysSelect(*v); });
    if (auto v = A(u"FN")) BuildStep([&] { l.SetFontName(*v); });
    if (auto v = NumberValue(A(u"FS"), 16)) BuildStep([&] { l.SetfontSize(static_cast<int16_t>(*v)); });
    if (auto v = NumberValue(A(u"FC"))) BuildStep([&] { l.Setfontcolor(static_cast<uint32_t>(*v)); });
    if (auto v = NumberValue(A(u"Tra"), 16)) BuildStep([&] { l.SetZorder(static_cast<int16_t>(*v)); });
    // The same rule as for text boxes: the "Tra" step has to come first, since the order is read
    // back from the list.
    BuildStep([&] { l.SetTransparency(l.Zorder() == 1 ? 0 : 255); });
    if (auto v = A(u"Col")) BuildStep([&] { l.SetColumnInfo(*v); });
    // Reads the text back from the control, so columns are set up from what the list holds,
    // whether or not the "Col" step ran.
    if (l.ColumnInfo().empty()) return;
    // Every piece followed by a "|" is a column width; the piece after the last "|" is not.
    const std::vector<std::u16string> pieces = txt::Split(l.ColumnInfo(), u"|");
    // Columns count from 1, so piece c-1 is the width of column c. "100|60|" splits into "100",
    // "60" and an empty piece, giving column 1 the width 100 and column 2 the width 60. An
    // unreadable piece skips its own column without shifting the others. The limit of 32767 keeps
    // the column number within int16_t.
    for (size_t c = 1; c < pieces.size() && c <= 32767; ++c)
        if (auto width = NumberValue(pieces[c - 1], 16))
            BuildStep([&] { l.SetColumn(static_cast<int16_t>(c), static_cast<int16_t>(*width), 8); });
}

void FormBuilder::TreeView() {
    ReadPosition(true, true);
    const auto bar = SkinAndBar();
    if (!bar) return;
    const int32_t before = Record().TreeViews.UBound();
    BuildStep([&] {
        // The conversions run inside the guarded step, so one that throws counts as a failed
        // adder: no tree is added and the check below ends the method.
        AddTreeView(window_, txt::CInt(static_cast<double>(X)), txt::CInt(static_cast<double>(Y)),
                             txt::CInt(static_cast<double>(W)), txt::CInt(static_cast<double>(H)), bar->skin, bar->up,
                             bar->down, bar->roll, bar->slot);
    });
    if (!QX_CREATED(TreeViews, before)) return;
    tk::UI_clsTreeView& t = Record().TreeViews(Record().TreeViews.UBound());
    if (auto v = BooleanValue(A(u"Vi"))) BuildStep([&] { t.SetVisible(*v); });
    if (auto v = BooleanValue(A(u"RF"))) BuildStep([&] { t.SetIsRimFont(*v); });
    if (auto v = A(u"FN")) BuildStep([&] { t.SetFontName(*v); });
    if (auto v = NumberValue(A(u"FS"), 16)) BuildStep([&] { t.SetfontSize(static_cast<int16_t>(*v)); });
    if (auto v = NumberValue(A(u"FC"))) BuildStep([&] { t.SetTextColor(static_cast<uint32_t>(*v)); });
}

// Takes one of three routes: a single engine picture cut up as a sheet, a series of engine frames,
// or an image file. "FC" is the frame count here, while for most other controls it is a colour.
void FormBuilder::Animation() {
    ReadPosition(true, true);
    const std::u16string pic = Own(u"Pic");
    const int32_t before = Record().Animations.UBound();
    if (IsUseRes(pic)) {
        const auto key = ParseUseRes(pic);
        if (!key ||
            !BuildStep([&] { FetchedPicture() = mod_QuillonEx::GetPictureTextures(key->group, key->number); }))
            return;
        const auto& set = FetchedPicture();
        const auto count = NumberValue(A(u"FC"), 16);
        const auto speed = StrictNumberValue(A(u"SP"), 16);
        if (!count || !speed) return;
        // With fewer than two frames the first texture is handled as a sheet, so "PicW" and "PicH"
        // are required. With more, each frame brings its own size and offset, and W, H, "PicW" and
        // "PicH" are not used.
        if (set.Count < 2) {
            const auto sheetW = StrictNumberValue(A(u"PicW")), sheetH = StrictNumberValue(A(u"PicH"));
            if (!sheetW || !sheetH) return;
            BuildStep([&] {
                AddAnimationFromTexture(window_, set.Textures.at(0), static_cast<float>(X), static_cast<float>(Y), W, H,
                                        *sheetW, *sheetH, static_cast<int16_t>(*count), static_cast<int16_t>(*speed));
            });
        } else {
            BuildStep([&] {
                AddEngineAnimation(window_, set.Textures, static_cast<float>(X), static_cast<float>(Y), set.Width,
                                   set.Height, static_cast<int16_t>(*count), static_cast<int16_t>(*speed), set.OffsetX,
                                   set.OffsetY);
            });
        }
    } else {
        // Read again because pic has already turned an absent attribute into an empty text; here
        // absence must drop the animation.
        const AttrText file = A(u"Pic");
        const auto sheetW = StrictNumberValue(A(u"PicW"));
        const AttrText sheetHText = A(u"PicH");
        // The strict integer test only decides whether the height is accepted; the value passed on
        // is the real number read from the same text.
        const auto sheetH = sheetHText && StrictNumberValue(sheetHText) ? RealValue(sheetHText) : std::nullopt;
        const auto count = RealValue(A(u"FC"));
        const auto speed = StrictNumberValue(A(u"SP"), 16);
        if (!file || !sheetW || !sheetH || !count || !speed) return;
        BuildStep([&] {
            AddAnimation(window_, ImagePath(*file), static_cast<float>(X), static_cast<float>(Y), W, H, *sheetW,
                         static_cast<float>(*sheetH), static_cast<float>(*count), static_cast<int16_t>(*speed), 0);
        });
    }
    if (!QX_CREATED(Animations, before)) return;
    tk::UI_clsAnimation& a = Record().Animations(Record().Animations.UBound());
    if (auto v = BooleanValue(A(u"Vi"))) BuildStep([&] { a.SetVisible(*v); });
    if (auto v = BooleanValue(A(u"IL"))) BuildStep([&] { a.SetIsLoop(*v); });
    if (auto v = A(u"Ti")) BuildStep([&] { a.Settooltiptext(*v); });
    // Started in any case: every animation of a description shows and runs after the build.
    BuildStep([&] { a.StartAnimation(1); });
    // Keeps the text as written in the description: the reference, or the relative path without
    // the program folder. BuildWindow() stores the full path for its own picture.
    BuildStep([&] { a.SetPicture(txt::ToUtf8(pic)); });
}

// The height is not read, so an "H" on the element has no effect and the stored H passes on
// unchanged to later controls. That is also why only the width is checked against the size limit.
void FormBuilder::ComboBox() {
    ReadPosition(true, false);
    const AttrText skin = A(u"SN"), combo = A(u"CBN"), button = A(u"DBN"), up = A(u"SB_Up"), down = A(u"SB_Down"),
                   roll = A(u"SB_Roll"), slot = A(u"SB_Slot"), list = A(u"LBN");
    const auto visible = BooleanValue(A(u"Vi"));
    if (!skin || !combo || !button || !up || !down || !roll || !slot || !list || !visible) return;
    if (!ComposableSide(W)) return;
    const int32_t before = Record().ComboBoxes.UBound();
    BuildStep([&] {
        AddComboBox(window_, static_cast<float>(X), static_cast<float>(Y), static_cast<float>(W), *skin, *combo,
                    *button, *up, *down, *roll, *slot, *list, *visible);
    });
    if (!QX_CREATED(ComboBoxes, before)) return;
    tk::UI_clsComboBox& c = Record().ComboBoxes(Record().ComboBoxes.UBound());
    if (auto v = A(u"FN")) BuildStep([&] { c.SetFontName(*v); });
    if (auto v = NumberValue(A(u"FS"), 16)) BuildStep([&] { c.SetfontSize(static_cast<int16_t>(*v)); });
    if (auto v = NumberValue(A(u"FC"))) BuildStep([&] { c.Setfontcolor(static_cast<uint32_t>(*v)); });
    if (auto v = A(u"Te")) BuildStep([&] { c.Settext(*v); });
}

void FormBuilder::CmdFormat() {
    ReadPosition(true, true);
    const auto bar = SkinAndBar();
    if (!bar) return;
    const int32_t before = Record().CmdFormats.UBound();
    BuildStep([&] {
        AddCmdFormat(window_, txt::CInt(static_cast<double>(X)), txt::CInt(static_cast<double>(Y)),
                              txt::CInt(static_cast<double>(W)), txt::CInt(static_cast<double>(H)), bar->skin, bar->up,
                              bar->down, bar->roll, bar->slot);
    });
    if (!QX_CREATED(CmdFormats, before)) return;
    tk::UI_clsCmdFormat& c = Record().CmdFormats(Record().CmdFormats.UBound());
    if (auto v = BooleanValue(A(u"Vi"))) BuildStep([&] { c.SetVisible(*v); });
    if (auto v = BooleanValue(A(u"SS"))) BuildStep([&] { c.SetShowScroll(*v); });
    // The command text is applied last, once visibility and the scroll setting are in place.
    if (auto v = A(u"CS")) BuildStep([&] { c.CmdFormat(*v); });
}

void FormBuilder::ListBoxEx() {
    ReadPosition(true, true);
    const auto bar = SkinAndBar();
    if (!bar) return;
    if (!ComposableSide(W) || !ComposableSide(H)) return;  // its layout works in pixels of its width
    const tk::UI_clsForm* form = nullptr;
    if (!BuildStep([&] { form = &Record().DxForm(); })) return;
    // Tests the sum of the window's position and the control's offset. The form must already have
    // its final Left and Top, one reason why BuildWindow() runs before any control.
    if (!Placeable(form->Left(), X) || !Placeable(form->Top(), Y)) return;
    const int32_t before = Record().ListBoxExs.UBound();
    BuildStep([&] { AddListBoxEx(window_, X, Y, W, H, bar->skin, bar->up, bar->down, bar->roll, bar->slot); });
    if (!QX_CREATED(ListBoxExs, before)) return;
    tk::UI_clsListBoxEx& l = Record().ListBoxExs(Record().ListBoxExs.UBound());
    if (auto v = BooleanValue(A(u"Vi"))) BuildStep([&] { l.SetVisible(*v); });
    if (auto v = A(u"FN")) BuildStep([&] { l.SetFontName(*v); });
    if (auto v = NumberValue(A(u"FS"), 16)) BuildStep([&] { l.SetfontSize(static_cast<int16_t>(*v)); });
    if (auto v = NumberValue(A(u"FC"))) BuildStep([&] { l.Setfontcolor(static_cast<uint32_t>(*v)); });
    if (auto v = NumberValue(A(u"St"), 16)) BuildStep([&] { l.SetStyle(static_cast<int16_t>(*v)); });
    if (auto v = BooleanValue(A(u"RF"))) BuildStep([&] { l.SetIsRimFont(*v); });
}

// Paints onto the window's form and adds no control, so there is no array to check and nothing to
// configure afterwards. Without a readable "BLEND" neither branch paints.
void FormBuilder::FormPart() {
    ReadPosition(true, true);
    const std::u16string ref = Own(u"RES");
    const AttrText blendText = A(u"BLEND");
    const auto blend = BooleanValue(blendText);
    tk::UI_clsForm* form = nullptr;
    if (!BuildStep([&] { form = &Record().DxForm(); })) return;
    if (IsUseRes(ref)) {
        const auto key = ParseUseRes(ref);
        // A local set of images, apart from the shared texture set, so painting a form part does
        // not replace the picture fetched last.
        mod_QuillonEx::EnginePictureSet dibs;
        if (!key || !BuildStep([&] { dibs = mod_QuillonEx::GetPictureDibs(key->group, key->number); })) return;
        if (!blend || dibs.Images.empty() || !dibs.Images[0]) return;
        // The window frees what it paints; the engine's image stays the binding's.
        FIBITMAP* copy = FreeImage_Clone(dibs.Images[0]);
        BuildStep([&] { form->RenderToFormEx(copy, X, Y, *blend); });
        if (copy) FreeImage_Unload(copy);
    } else if (blend) {
        // A skin piece is painted at W x H, which may be inherited from an earlier element. The
        // engine branch passes only a position.
        const AttrText skin = A(u"SN"), piece = A(u"SFN");
        if (!skin || !piece) return;
        BuildStep([&] { form->RenderToForm(*skin, *piece, X, Y, W, H, *blend); });
    }
}

// W is the only size read and passed on; the height stays as it was for whatever is built next.
void FormBuilder::Slider() {
    ReadPosition(true, false);
    const auto bar = SkinAndBar();
    if (!bar) return;
    const int32_t before = Record().Sliders.UBound();
    BuildStep([&] { AddScrollBar(window_, X, Y, W, bar->skin, bar->up, bar->down, bar->roll, bar->slot); });
    if (!QX_CREATED(Sliders, before)) return;
    tk::UI_clsScrollBar& s = Record().Sliders(Record().Sliders.UBound());
    if (auto v = BooleanValue(A(u"Vi"))) BuildStep([&] { s.SetVisible(*v); });
    // The maximum is set before the value, so SetValue() already meets the range the description
    // asks for.
    if (auto v = StrictNumberValue(A(u"Ma"), 16)) BuildStep([&] { s.SetMax(static_cast<int16_t>(*v)); });
    if (auto v = NumberValue(A(u"Va"), 16)) BuildStep([&] { s.SetValue(static_cast<int16_t>(*v)); });
}

#undef QX_CREATED

}  // namespace

// Takes effect for image paths built from now on; paths already handed to controls do not change.
// Setting an empty text makes the next ProgramFolder() call fetch the platform's folder again.
void SetProgramFolder(const std::string& folder) { FolderSetting() = folder; }

// Asks the platform only while the setting is empty, then keeps the answer. The reference points
// at the setting itself, so a later SetProgramFolder() shows through it.
const std::string& ProgramFolder() {
    std::string& folder = FolderSetting();
    if (folder.empty()) folder = platform::sys::ProgramFolder();
    return folder;
}

// Returns the number of the window built, or 0 if none was. A window of 0 asks for a new one;
// another value names the window to build into. The element's own text lists how many controls of
// each kind to build, separated by commas.
int16_t CreateFormFromXml(std::u16string_view windowName, const Element& root, int16_t window) {
    if (root.IsNull() || windowName.empty()) return 0;
    Element element;
    if (!BuildStep([&] { element = root.SelectSingle(windowName); }) || !element) return 0;
    std::u16string text;
    if (!BuildStep([&] { text = element.Text(); })) return 0;
    // At least one comma is required: a text of just "3" builds no window, while "3,0" asks for
    // three buttons and no labels.
    if (text.empty() || text.find(u',') == std::u16string::npos) return 0;
    const std::vector<std::u16string> counts = txt::Split(text, u",");

    const FrameFiles none{};
    const bool made = BuildStep([&] { CreateForm(none, window); });
    // A new window takes its number from FormCount() right after it is created. A number given by
    // the caller is kept even if CreateForm() fails; BuildWindow() then works on the existing
    // record, or returns early if there is none.
    const int16_t number = window != 0 ? window : (made ? FormCount() : int16_t{0});
    if (!made && window == 0) return 0;

    FormBuilder builder(root, windowName, number);
    // Must precede the controls: it leaves the window's W and H as their first defaults and fixes
    // the position that ListBoxEx() checks.
    builder.BuildWindow(element);
    // The limit of 12 keeps the kind within the 13 codes; further entries are ignored, and a
    // shorter list leaves the remaining kinds unbuilt.
    for (size_t i = 0; i < counts.size() && i <= 12; ++i) {
        // A count outside 16 bits, or no number at all, builds nothing of its kind.
        const auto n = StrictNumberValue(CountEntry(counts[i]), 16);
        if (!n) continue;
        const int kind = static_cast<int>(i);
        // Keeps a large count from costing empty lookups: a count of 30000 with "Lab4" as the
        // highest label gives four rounds. A zero or negative count gives none.
        const int32_t last = std::min(*n, builder.Elements().Highest(kind));  // no element beyond
        // Elements are numbered from 1. A whole kind is finished before the next begins, so
        // carried-over positions pass from the last button to the first label.
        for (int32_t k = 1; k <= last; ++k) builder.BuildControl(kind, k);
    }
    return number;
}

}  // namespace Mod_Form
