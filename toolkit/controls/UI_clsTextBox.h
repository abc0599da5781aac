// The toolkit's text control, in three styles chosen at creation: 1 a one-line input box (a
// horizontal window of visible cells; a password box shows "*"), 2 a multi-line input box
// (cells wrap into rows, the vertical scroll bar picks the first visible row), 3 a read-only
// message list (chat and notices kept as message lines, laid out once into runs of rendered
// text and face slices). Faces ("/" + key) are animated pictures from the box's face list;
// chat links travel in-band as chr30 spec chr28 shown-text chr31.
//
// The program drives the box: Render once per frame inside the toolkit's UI pass. The focused
// box moves the toolkit's input-method object to its caret.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <string_view>
#include <vector>

#include "toolkit/controls/UI_TextCell.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Types.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit {

class UI_clsScrollBar;

// The plain fields of a box, readable through State().
struct UI_TextBoxState {
    int16_t Visible = kFalse;
    int16_t Enabled = kFalse;
    int16_t bPassword = kFalse;
    float Left = 0, Top = 0, width = 0, height = 0;
    float TextLeft = 0, TextTop = 0, TextWidth = 0, TextHeight = 0;
    int16_t Style = 0;
    uint32_t FrameColor = 0;
    uint32_t TextColor = 0;
    int16_t fontSize = 0;
    std::u16string FontName;
    int32_t CaretColumn = 0;
    int32_t CaretCell = 0;
    uint32_t CursorColor = 0;
    int16_t Focus = kFalse;
    int16_t Zorder = 0;
    uint8_t TypeShow = 0;
    uint8_t TypeRoll = 0;
    int32_t FirstShownRow = 0, LastShownRow = 0;
    TLVertex BackgroundQuad[4];
    TLVertex CaretQuad[4];
    int16_t RowHeight = 0;
    int16_t ScrollColumn = 0;
    int16_t ScrollBarStyle = 0;
    uint32_t BlinkStart = 0;
    int32_t FirstVisible = 0, LastVisible = 0;
    int16_t WidthFrame = 0;
    int16_t Alpha = 0;
    int16_t VisibleRows = 0;
    int32_t SelStart = -1, SelEnd = -1;
    TLVertex SelectionQuad[4];
    TLVertex BorderQuads[3][4];
    int16_t MaxLine = 0;
    int16_t NumberSpeak = 0;
    int16_t Dragging = kFalse;  // the mouse button that went down inside the box is held
};

class UI_clsTextBox {
public:
    static constexpr char16_t kLinkOpen = 30, kLinkClose = 31, kLinkSeparator = 28;
    static constexpr char16_t kFaceLead = u'/';
    static constexpr uint32_t kBorderColour = 0xFF149CA5u;
    static constexpr uint32_t kSelectionColour = 0x960000FFu;  // ARGB(150, 0, 0, 255)
    static constexpr int32_t kMaxCells = 32767;  // typing, pasting and inserting stop here

    UI_clsTextBox();
    ~UI_clsTextBox();
    UI_clsTextBox(const UI_clsTextBox&) = delete;
    UI_clsTextBox& operator=(const UI_clsTextBox&) = delete;

    // ---- properties ----
    void SetTransparency(int16_t trans);
    int16_t WidthFrame() const { return s_.WidthFrame; }
    void SetWidthFrame(int16_t v);
    void SetTypeRoll(uint8_t v) { s_.TypeRoll = v; }
    int16_t RowHeight() const { return s_.RowHeight; }
    // Refused (and reported) below 1.
    void SetRowHeight(int16_t v);
    int16_t NumberSpeak() const { return s_.NumberSpeak; }
    void SetNumberSpeak(int16_t v) { s_.NumberSpeak = v; }
    int16_t MaxLine() const { return s_.MaxLine; }
    void SetMaxLine(int16_t v) { s_.MaxLine = v; }
    int16_t Visible() const { return s_.Visible; }
    void SetVisible(int16_t v) { s_.Visible = v; }
    int16_t Enabled() const { return s_.Enabled; }
    void SetEnabled(int16_t v);
    int16_t VisibleScrollBar();
    void SetVisibleScrollBar(int16_t v);
    float Left() const { return s_.Left; }
    void SetLeft(float v);
    float Top() const { return s_.Top; }
    void SetTop(float v);
    float width() const { return s_.width; }
    void Setwidth(float v);
    float height() const { return s_.height; }
    void Setheight(float v);
    int16_t Style() const { return s_.Style; }
    void SetStyle(int16_t v) { s_.Style = v; }
    int32_t SelStart() const { return s_.SelStart; }
    void SetSelStart(int32_t v) { s_.SelStart = v; }
    int32_t SelLength() const;
    void SetSelLength(int32_t v);
    const std::u16string& FontName() const { return s_.FontName; }
    void SetFontName(std::u16string_view v);
    int16_t fontSize() const { return s_.fontSize; }
    void SetfontSize(int16_t v);
    std::u16string ScrollBarName();
    std::u16string SkinName();
    int16_t ScrollBarStyle() const { return s_.ScrollBarStyle; }
    void SetScrollBarStyle(int16_t v) { s_.ScrollBarStyle = v; }
    // The whole text: the cells' texts (links written out again) of an input box, empty for a
    // message list. Writing it replaces an input box's content; on a message list it adds the
    // text as a message of type 100.
    std::u16string text() const;
    void Settext(std::u16string_view v);
    uint32_t CursorColor() const { return s_.CursorColor; }
    void SetCursorColor(uint32_t v) { s_.CursorColor = v; }
    uint32_t FrameColor() const { return s_.FrameColor; }
    void SetFrameColor(uint32_t v);
    uint32_t TextColor() const { return s_.TextColor; }
    void SetTextColor(uint32_t v) { s_.TextColor = v; }
    int16_t bPassword() const { return s_.bPassword; }
    void SetbPassword(int16_t v) { s_.bPassword = v; }
    void SetTypeShow(uint8_t v) { s_.TypeShow = v; }
    int16_t GetFocus() const { return s_.Focus; }
    void setFocus(int16_t v);
    int16_t Zorder() const { return s_.Zorder; }
    void SetZorder(int16_t v) { s_.Zorder = v; }

    // ---- message list view ----
    bool IsShowLast();
    int16_t GetSrollBarValue();
    void ShowLast();

    // ---- creation ----
    void Create(const std::string& ScrollTop, const std::string& ScrollBot, const std::string& ScrollMid,
                const std::string& ScrollSlot, int16_t ScrPos, int16_t iFontSize, int16_t itype, int16_t iWidth,
                int16_t iHeight, int16_t bPassword, const std::string& strPath, std::u16string_view FontName);
    void CreateEx(FIBITMAP* ScrollTop, FIBITMAP* ScrollBot, FIBITMAP* ScrollMid, FIBITMAP* ScrollSlot, int16_t ScrPos,
                  int16_t iFontSize, int16_t itype, int16_t iWidth, int16_t iHeight, int16_t bPassword,
                  std::u16string_view FontName);
    void CreateFromSkin(std::u16string_view SkinName, std::u16string_view SB_ButtonUpName,
                        std::u16string_view SB_ButtonDownName, std::u16string_view SB_ButtonRollName,
                        std::u16string_view SB_ButtonSlotName, int16_t ScrPos, int16_t iFontSize, int16_t itype,
                        int32_t iWidth, int32_t iHeight, int16_t bPassword, std::u16string_view FontName);

    // ---- faces (each appends to FaceList) ----
    void LoadSprite(std::u16string_view strKeyFace, const std::string& strPath, int16_t iSpriteWidth,
                    int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount, int16_t iSpeed,
                    uint32_t lngColorKey);
    void LoadSpriteRes(std::u16string_view strKeyFace, const std::string& strPath, int16_t iSpriteWidth,
                       int16_t iSpriteHeight, int16_t iTexWidth, int16_t iTexHeight, int16_t iFrameCount,
                       int16_t iSpeed, uint32_t lngColorKey);
    void LoadSpriteFromMemory(std::u16string_view strKeyFace, const std::vector<uint8_t>& TexArr,
                              int16_t SpriteWidth, int16_t SpriteHeight, int16_t texWidth, int16_t texHeight,
                              int16_t FrameCount, int16_t iSpeed, uint32_t colorKey);
    void LoadSpriteTexture(std::u16string_view strKeyFace, TextureRef Texture, int16_t SpriteWidth,
                           int16_t SpriteHeight, int16_t texWidth, int16_t texHeight, int16_t FrameCount,
                           int16_t iSpeed, uint32_t colorKey);
    void LoadKeyWord(const std::string& strIniPath, const std::string& strGamePath, int16_t itype);
    void LoadKeyWordRes(const std::string& strIniPath, int16_t itype);
    void PictureInfoCopy();

    // ---- message list ----
    void AddText(std::u16string_view text, uint32_t lngColor, int16_t itype, int16_t bAgain, uint32_t linkcolor,
                 int16_t textIndex, int16_t AutoScollFlag);
    void FilterShow(const std::vector<int16_t>& iChatChannel, int16_t bShowAllChat);
    void Clear();
    int32_t MaxRowTextBox3() const;

    void Render();
    void Delete();

    // ---- editing (the focused input box) ----
    // A typed character: an ASCII code, or a double-byte GBK character as one signed 16-bit code
    // (lead byte high).
    void KeyPressChange(int16_t KeyAscii);
    // A key press: the virtual key code and the modifier mask (1 Shift, 2 Ctrl, 4 Alt).
    void KeyDownChange(int16_t KeyCode, int16_t Shift);
    void InsertCharOneLine(int16_t code, int16_t isLink, int16_t linkHead, int16_t linkLength,
                           std::u16string_view linkSpec, uint32_t linkColor, int16_t keepLinks);
    void InsertCharMultiLine(int16_t code, int16_t isLink, int16_t linkHead, int16_t linkLength,
                             std::u16string_view linkSpec, uint32_t linkColor, int16_t keepLinks);
    void DeleteChars(int16_t backward, int16_t forward);
    void CopySelection();
    void CutSelection();
    void PasteClipboard();
    // The pieces (characters and face codes) of the last copy, cut or paste.
    const std::vector<std::u16string>& ClipPieces() const { return ClipPieces_; }
    static std::u16string CharFromKeyCode(int16_t code);
    // Polled once a frame before Render with the mouse and the host's click and button flags
    // (-1 set); returns a message list's clicked link content, else the empty text.
    std::u16string MouseIn(int32_t x, int32_t y, int16_t& isClick, int16_t& mouseDown);
    int16_t IsMouseDownLink(int32_t x, int32_t y, int16_t bMouseDown);
    // Inserts a text at the caret, as one link with the spec strSuperLink when bSuperLink is
    // true; bSuperLink is set to whether the spec was accepted.
    void AppendText(std::u16string_view strText, int16_t& bSuperLink, std::u16string_view strSuperLink);
    // A multi-line box puts the face whose code begins strKey at the caret.
    void InsertPicture(std::u16string_view strKey);
    int16_t GetTextFaceNum(std::u16string_view text) const;
    // The one-line box's ring of the user's own sent lines, stepped through from the newest.
    void AddSelfSpeak(std::u16string_view strText);
    std::u16string CrossUpText();
    std::u16string CrossDownText();

    // ---- reading ----
    const UI_TextBoxState& State() const { return s_; }
    const std::vector<UI_TextCell>& Cells() const { return Cells_; }
    const std::vector<UI_MessageLine>& MessageLines() const { return MessageLines_; }
    const std::vector<UI_MessageRun>& MessageRuns() const { return MessageRuns_; }
    const std::vector<UI_FaceRecord>& FaceList() const { return FaceList_; }
    UI_clsScrollBar& ScrollBar();

private:
    friend struct TextBoxTestAccess;
    friend struct TextBoxEditTestAccess;

    enum RelayoutKind : int16_t { kMovedSideways = 1, kMovedUpDown = 2, kNewWidth = 3, kNewHeight = 4 };

    void Reset(int16_t itype, int16_t iWidth, int16_t iHeight, int16_t password, std::u16string_view fontName,
               int16_t iFontSize);
    void PlaceBarAndTextArea(int16_t ScrPos);
    void DropScrollBar();
    void FinishCreate(bool oneLineCentred);
    void BuildBackground();
    void SetBorderQuads();
    void MeasureRowHeight();
    int16_t BarWidth();
    bool HasBar() const { return static_cast<bool>(ScrollBar_); }

    // Input-box layout. Rows of a multi-line box are laid out this many pixels apart.
    static constexpr int32_t kTextRowGap = 2;
    void RelayoutOneLine();
    void RelayoutMultiLine();
    void LayoutVisibleRows();
    int16_t CountFittingRows(int32_t firstRow);
    // The height of all rows of a multi-line box as laid out: each row's height (its first cell's
    // LineHeight) and the gap above every row but the first. Past TextHeight, some row is not
    // shown, and the box shows its scroll bar.
    int64_t RowsHeight() const;
    void UpdateCaretColumn();
    int16_t ReplaceFaceCodesOneLine();
    int16_t ReplaceFaceCodesMultiLine();
    void FlowRows();
    int32_t LineTop() const;
    void PlaceOneLineCell(size_t i);
    void MakeFaceCell(UI_TextCell& cell, int16_t face);
    UI_TextCell CharCell(std::u16string_view ch, uint32_t colour, bool underline);
    // A character's picture, made once per character, font and colour for all the box's cells.
    struct CharPicture {
        TextureRef Texture;
        int32_t Width = 0, Height = 0, Baseline = 0;
    };
    using CharPictureKey = std::tuple<std::u16string, std::u16string, int16_t, uint32_t, bool>;
    const CharPicture& CharPictureOf(std::u16string_view shown, uint32_t colour, bool underline);

    // Editing.
    void RestartBlink();
    bool HasSelection() const;
    int32_t LastIndex() const;
    int32_t CellsOnRow(int32_t row, int32_t upTo) const;
    int32_t RowLineHeight(int32_t row) const;
    void RemoveCells(int32_t from, int32_t to);
    void FitLastVisible(bool caretBound);
    void ScanLastVisible();
    void AnchorViewToLast();
    void ScrollForNewRow(int16_t newRow);
    bool StartTyping(int16_t code, bool keepLinks, int32_t& caret, UI_TextCell& cell, bool isLink,
                     uint32_t linkColor);
    void CaretRightOneLine();
    void CaretLeftOneLine();
    void CaretRightMultiLine();
    void CaretLeftMultiLine();
    void DeleteCharsOneLine(int16_t backward, int16_t forward);
    void DeleteCharsMultiLine(int16_t backward, int16_t forward);
    void UpdateScrollMax();
    void SplitClipText(std::u16string_view text);
    UI_TextCell PastedCell(const std::u16string& piece);
    int32_t InsertPieces();
    void PasteOneLine();
    void PasteMultiLine();
    bool InBox(float x, float y) const;
    bool InTextArea(float x, float y) const;
    int16_t RowAtY(float y);
    int32_t OneLineCaretAt(float x) const;
    bool MultiLineCaretInRow(int32_t row, float x);
    void CaretToEnd();
    void PlaceCaretAtMouse(float x, float y);
    void ShowFromFirstVisible();
    void DragBeyondBox(float x, float y);
    void DragSelect(float x, float y, int16_t mouseDown);
    void WalkTextIntoCells(std::u16string_view v, bool plainOnly);

    // Chat links.
    bool ParseChatLink(std::u16string_view spec, uint32_t& colour, bool& underline, uint32_t linkColour) const;
    static uint32_t GetQualityColor(int32_t quality);
    void BreakLinkAt(int32_t position, int16_t mode);

    // Faces.
    int16_t FaceAtStart(std::u16string_view text) const;
    bool AppendFace(UI_FaceRecord record);
    void ReadFaceXml(const std::string& path, const std::string& gamePath, int16_t itype, bool fromResources);
    TextureRef FaceTexture(int16_t face);

    // Message list.
    struct Layout {
        std::vector<UI_MessageRun> runs;
        int32_t x = 0, row = 0, span = 1;
    };
    void AddMessageRun(Layout& layout, std::u16string_view text, uint32_t colour, std::u16string_view link,
                       bool underline);
    void AddFaceSlices(Layout& layout, int16_t face, uint32_t colour);
    bool TrimMessageLines();
    void PlaceMessageRows(int16_t mode, bool follow);
    void RelayoutMessageList(int16_t kind, int32_t distance);
    void Relayout(int16_t kind, int32_t distance);
    void PlaceBorders();
    void ReleaseRuns(size_t from);

    // Drawing.
    void RenderOneLine();
    void RenderMultiLine();
    void RenderMultiLineSelection();
    void RenderMessageList();
    void MarkFaceSteps(uint32_t now);
    void StepFace(int16_t face, int16_t& frame);
    void FinishFaceSteps(uint32_t now);
    bool CaretShown();
    void DrawSelectionRect(float x, float y, float w, float h);

    UI_TextBoxState s_;
    std::vector<UI_MessageRun> MessageRuns_ = std::vector<UI_MessageRun>(1);
    std::vector<UI_MessageLine> MessageLines_ = std::vector<UI_MessageLine>(1);
    std::vector<UI_TextCell> Cells_ = std::vector<UI_TextCell>(1);
    std::vector<CharMetric> CharMetrics_ = std::vector<CharMetric>(1);
    std::vector<UI_FaceRecord> FaceList_ = std::vector<UI_FaceRecord>(1);
    std::unique_ptr<UI_clsScrollBar> ScrollBar_;
    std::vector<uint8_t> faceSteps_;
    std::map<CharPictureKey, CharPicture> CharPictures_;
    std::vector<std::u16string> ClipPieces_;
    std::vector<std::u16string> SpeakHistory_ = std::vector<std::u16string>(1);
    uint8_t PressOrigin_ = 0;  // 0 no press, 1 the press began inside, 2 outside
    int32_t SpeakShown_ = 0, SpeakUpNext_ = 0, SpeakDownNext_ = 0;
};

}  // namespace toolkit
