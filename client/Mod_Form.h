// The windows both clients show over the engine scene, and how they are made from UI
// description files.
//
// `Forms` holds one record per window number: the window object and one array per control kind.
// Entry 0 is no window: its arrays hold screen-level controls. Windows are numbered 1, 2, 3 ...
// in creation order and never released; `FormOrder` is the drawing order (first = bottom). Every
// control array keeps an empty slot 0; adders append at the end, so the controls of a kind sit at
// 1 .. UBound in the order they were added. Reading a window object or a slot that holds nothing
// yet puts a new, not yet created toolkit object there first.

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/ErrorTrap.h"
#include "platform/xml/XmlElement.h"
#include "toolkit/controls/UI_clsAnimation.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/controls/UI_clsCmdFormat.h"
#include "toolkit/controls/UI_clsComboBox.h"
#include "toolkit/controls/UI_clsForm.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsListBox.h"
#include "toolkit/controls/UI_clsListBoxEx.h"
#include "toolkit/controls/UI_clsListView.h"
#include "toolkit/controls/UI_clsLouver.h"
#include "toolkit/controls/UI_clsMenu.h"
#include "toolkit/controls/UI_clsPicture.h"
#include "toolkit/controls/UI_clsProgressBar.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/controls/UI_clsTreeView.h"
#include "toolkit/core/UI_Types.h"

namespace Mod_Form {

// One control array: slot 0 plus the added controls, each made on first read.
template <class T>
class ControlArray {
public:
    ControlArray() { Reset(); }
    int32_t UBound() const { return static_cast<int32_t>(slots_.size()) - 1; }
    // The control in slot `index`, made when the slot is empty; outside 0 .. UBound: error 9.
    T& operator()(int32_t index) {
        if (index < 0 || index > UBound())
            throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
        auto& slot = slots_[static_cast<size_t>(index)];
        if (!slot) slot = std::make_unique<T>();
        return *slot;
    }
    // Whether slot `index` holds an object (reading it would not make one).
    bool Holds(int32_t index) const {
        return index >= 0 && index <= UBound() && slots_[static_cast<size_t>(index)] != nullptr;
    }
    // Back to the single empty slot 0, releasing every control.
    void Reset() {
        slots_.clear();
        slots_.resize(1);
    }
    // One more slot at the end; its control.
    T& Grow() {
        slots_.emplace_back();
        return (*this)(UBound());
    }

private:
    std::vector<std::unique_ptr<T>> slots_;
};

// The numbers of the control arrays of a window record.
enum ControlArrayNumber : int16_t {
    kButtons = 1, kLabels = 2, kListBoxes = 3, kPictures = 4, kProgressBars = 5, kScrollBars = 6,
    kTextBoxes = 7, kComboBoxes = 8, kCmdFormats = 9, kTreeViews = 10, kLouvers = 11, kListViews = 12,
    kAnimations = 13, kToolTips = 14, kListBoxExs = 15, kSliders = 16,
};

struct FormRecord {
    int32_t LayoutLeft = 0;  // 99999: not laid out yet
    int32_t LayoutTop = 0;
    int32_t DesignLeft = 0;
    int32_t DesignTop = 0;
    ControlArray<toolkit::UI_clsButton> Buttons;          // 1
    ControlArray<toolkit::UI_clsLabel> Labels;            // 2
    ControlArray<toolkit::UI_clsListBox> ListBoxes;       // 3
    ControlArray<toolkit::UI_clsPicture> Pictures;        // 4
    ControlArray<toolkit::UI_clsProgressBar> ProgressBars;  // 5
    ControlArray<toolkit::UI_clsScrollBar> ScrollBars;    // 6: no adder fills it
    ControlArray<toolkit::UI_clsTextBox> TextBoxes;       // 7
    ControlArray<toolkit::UI_clsComboBox> ComboBoxes;     // 8
    ControlArray<toolkit::UI_clsCmdFormat> CmdFormats;    // 9
    ControlArray<toolkit::UI_clsTreeView> TreeViews;      // 10
    ControlArray<toolkit::UI_clsLouver> Louvers;          // 11
    ControlArray<toolkit::UI_clsListView> ListViews;      // 12: no adder fills it
    ControlArray<toolkit::UI_clsAnimation> Animations;    // 13
    ControlArray<toolkit::UI_clsToolTip> ToolTips;        // 14: no adder fills it
    ControlArray<toolkit::UI_clsListBoxEx> ListBoxExs;    // 15
    ControlArray<toolkit::UI_clsScrollBar> Sliders;       // 16: AddScrollBar's bars

    // The window object, made on first read.
    toolkit::UI_clsForm& DxForm() {
        if (!dxForm_) dxForm_ = std::make_unique<toolkit::UI_clsForm>();
        return *dxForm_;
    }
    // Every control array back to its single empty slot 0.
    void ResetArrays();
    // UBound of the array with that number (1 .. 16), -1 for any other number.
    int32_t ArrayUBound(int16_t arrayNumber) const;

private:
    std::unique_ptr<toolkit::UI_clsForm> dxForm_;
};

// ---- the table -------------------------------------------------------------------------------

// The record of window `window` (0 .. FormCount); any other number: error 9.
FormRecord& Forms(int32_t window);
const std::vector<int16_t>& FormOrder();
std::vector<int16_t>& MutableFormOrder();  // the forms pass brings windows to the front
int16_t FormCount();
ControlArray<toolkit::UI_clsMenu>& Menus();

// Empty order, entry 0 alone with fresh arrays, FormCount 0, Menus a single empty slot.
void InitFormTable();

// The nine frame image paths in UI_clsForm::Create's order.
using FrameFiles = std::array<std::string, 9>;

// `window` 0 or less: a new record (its number is FormCount afterwards); else that record is
// rebuilt (error 9 when it does not exist). The window object is created with the frame files
// and colour key 0xFFFF00FF, made active, marked not laid out (99999); every array is emptied.
void CreateForm(const FrameFiles& frames, int16_t window);

// ---- adders: each appends one control to `window`'s array and places it at the window's
// current position plus (x, y). A failing toolkit call ends the adder with the array grown.
void AddButton(int16_t window, std::u16string_view skinName, std::u16string_view buttonName,
               std::u16string_view caption, float x, float y, int16_t visible, std::u16string_view fontName,
               int16_t fontSize, uint32_t fontColor, std::u16string_view tooltip, int16_t rimFont);
void AddLabel(int16_t window, std::u16string_view caption, float x, float y, uint32_t color,
              std::u16string_view fontName, int16_t fontSize, float width, float height, int16_t visible,
              int32_t style, int16_t rimFont, int16_t pointFont);
void AddListBox(int16_t window, int32_t x, int32_t y, int32_t width, int32_t height, std::u16string_view skinName,
                std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                std::u16string_view slot, std::u16string_view background, std::u16string_view checkBox,
                std::u16string_view checkedBox, int16_t checkBoxType);
void AddListBoxEx(int16_t window, int32_t x, int32_t y, int32_t width, int32_t height,
                  std::u16string_view skinName, std::u16string_view up, std::u16string_view down,
                  std::u16string_view thumb, std::u16string_view slot);
void AddPicture(int16_t window, const std::string& path, float x, float y, float width, float height,
                int16_t visible, int16_t canMove, std::u16string_view tooltip, std::u16string_view text,
                int32_t goodsId);
void AddPictureFromTexture(int16_t window, const toolkit::TextureRef& texture, float x, float y, float width,
                           float height, int16_t visible, int16_t canMove, std::u16string_view tooltip,
                           std::u16string_view text, int32_t goodsId);
void AddProgressBar(int16_t window, float x, float y, std::u16string_view skinName, std::u16string_view barName);
void AddScrollBar(int16_t window, int32_t x, int32_t y, int32_t width, std::u16string_view skinName,
                  std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                  std::u16string_view slot);
void AddTextBox(int16_t window, float x, float y, float width, float height, const std::string& up,
                const std::string& down, const std::string& thumb, const std::string& slot, int16_t barSide,
                uint32_t textColor, int16_t style, int16_t password);
void AddTextBoxFromSkin(int16_t window, float x, float y, float width, float height, std::u16string_view skinName,
                        std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                        std::u16string_view slot, int16_t barSide, uint32_t textColor, int16_t style,
                        int16_t password);
void AddAnimation(int16_t window, const std::string& path, float x, float y, int32_t frameWidth,
                  int32_t frameHeight, int32_t sheetWidth, float sheetHeight, float frameCount, int16_t speed,
                  uint32_t colorKey);
void AddAnimationFromTexture(int16_t window, const toolkit::TextureRef& texture, float x, float y,
                             int32_t frameWidth, int32_t frameHeight, int32_t sheetWidth, int32_t sheetHeight,
                             int16_t frameCount, int16_t speed);
// Adds nothing at all when fewer textures than `frameCount` are given.
void AddEngineAnimation(int16_t window, const std::vector<toolkit::TextureRef>& textures, float x, float y,
                        const std::vector<float>& widths, const std::vector<float>& heights, int16_t frameCount,
                        int16_t speed, const std::vector<float>& offsetsX, const std::vector<float>& offsetsY);
void AddComboBox(int16_t window, float x, float y, float width, std::u16string_view skinName,
                 std::u16string_view comboName, std::u16string_view downButton, std::u16string_view up,
                 std::u16string_view down, std::u16string_view thumb, std::u16string_view slot,
                 std::u16string_view listBackground, int16_t visible);
void AddCmdFormat(int16_t window, int16_t x, int16_t y, int16_t width, int16_t height, std::u16string_view skinName,
                  std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                  std::u16string_view slot);
void AddTreeView(int16_t window, int16_t x, int16_t y, int16_t width, int16_t height, std::u16string_view skinName,
                 std::u16string_view up, std::u16string_view down, std::u16string_view thumb,
                 std::u16string_view slot);
void AddLouver(int16_t window, int32_t left, int32_t top, int32_t width, int32_t height, int16_t frame,
               uint32_t fontColor, std::u16string_view fontName, int16_t fontSize, int16_t visible,
               int16_t rimFont, uint32_t rimColor);

// ---- UI description files ----------------------------------------------------------------------

// The decoded text of a Base64 UI description file; "" when no file is at `path`. A file that
// exists but cannot be read is error 75.
std::u16string ReadBase64File(const std::string& path);
// CR LF pairs are removed; groups of four places (a place past the end counts 0); "=" ends its
// group (at place 3 one byte, at place 4 two; at place 1 or 2 none) and decoding goes on after
// it; any other character outside the alphabet gives no bytes at all.
std::vector<uint8_t> Base64Decode(std::string_view text);
// The bytes as GBK text.
std::u16string BytesToText(const std::vector<uint8_t>& bytes);

// ---- form builder -------------------------------------------------------------------------------

// Builds the window element `windowName` of the description below `root` into a new record
// (`window` 0) or into record `window`. The window's number, or 0 (nothing made) when the
// element is absent or its count list is empty or has no comma. Every other failing step is
// skipped alone. Image paths are the program folder followed by the attribute's text.
int16_t CreateFormFromXml(std::u16string_view windowName, const platform::xml::Element& root, int16_t window);

// The folder image paths are relative to (the program's folder unless set; tests set it).
void SetProgramFolder(const std::string& folder);
const std::string& ProgramFolder();

}  // namespace Mod_Form
