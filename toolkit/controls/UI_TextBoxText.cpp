// The text box's whole text: reading it (faces as face codes, links as chr30 spec chr28 shown
// chr31) and writing it, text inserted at the caret, face pictures put at the caret, and the
// one-line box's ring of the user's own sent lines.
#include <algorithm>
#include <cstdlib>

#include "platform/text/TextCodec.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {
std::u16string TextWithoutBreaks(std::u16string_view v) {
    std::u16string s(v);
    std::erase_if(s, [](char16_t ch) { return ch == u'\r' || ch == u'\n'; });
    return s;
}
}  // namespace

// Starts at cell 1, since cell 0 is the origin without text. A link is written as one unit from
// its head cell, in the form WalkTextIntoCells reads, so Settext can take the result back. Style 3
// has no such cells and gives an empty string.
std::u16string UI_clsTextBox::text() const {
    if (s_.Style == 3) return {};
    std::u16string out;
    for (size_t i = 1; i < Cells_.size(); ++i) {
        const UI_TextCell& c = Cells_[i];
        if (c.Kind == 1 || c.IsLink == 0) {
            out += c.Text;
        } else if (c.LinkHead == kTrue) {
            out += kLinkOpen;
            out += c.LinkSpec;
            out += kLinkSeparator;
            // The length counts as at least 1 and the end is held to the vector, so the walk moves
            // on and stays in range. With a head at 5 and a length of 3, cells 5 to 7 are joined,
            // i becomes 7 and the loop goes on at 8.
            const size_t end = std::min(Cells_.size(), i + static_cast<size_t>(std::max<int16_t>(c.LinkLength, 1)));
            for (size_t k = i; k < end; ++k) out += Cells_[k].Text;
            out += kLinkClose;
            i = end - 1;
        }
    }
    return out;
}

// Appends behind the cells already there. A face key becomes one cell, a link one cell per shown
// character. A lead or link mark that fails its check falls through to the last case and is kept
// as an ordinary character; with plainOnly set every character goes that way.
void UI_clsTextBox::WalkTextIntoCells(std::u16string_view v, bool plainOnly) {
    for (size_t i = 0; i < v.size() && Cells_.size() <= static_cast<size_t>(kMaxCells);) {
        const char16_t ch = v[i];
        if (!plainOnly && ch == kFaceLead) {
            const int16_t f = FaceAtStart(v.substr(i));
            if (f != 0) {
                UI_TextCell cell;
                MakeFaceCell(cell, f);
                Cells_.push_back(std::move(cell));
                i += FaceList_[static_cast<size_t>(f)].FaceKey.size();
                continue;
            }
        }
        if (!plainOnly && ch == kLinkOpen) {
            const size_t close = v.find(kLinkClose, i);
            if (close != std::u16string_view::npos) {
                const std::u16string_view content = v.substr(i + 1, close - i - 1);
                // The last separator splits the content, so the spec may hold separators itself
                // while the shown text cannot.
                const size_t sep = content.rfind(kLinkSeparator);
                uint32_t colour = 0;
                bool underline = false;
                if (sep != std::u16string_view::npos && ParseChatLink(content.substr(0, sep), colour, underline, 0)) {
                    const std::u16string_view shown = content.substr(sep + 1);
                    for (size_t k = 0; k < shown.size(); ++k) {
                        UI_TextCell cell = CharCell(shown.substr(k, 1), colour, true);
                        cell.IsLink = kTrue;
                        cell.LinkHead = k == 0 ? kTrue : 0;
                        cell.LinkLength = ClampInt16(static_cast<int64_t>(shown.size()));
                        cell.LinkSpec = std::u16string(content.substr(0, sep));
                        Cells_.push_back(std::move(cell));
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        Cells_.push_back(CharCell(v.substr(i, 1), s_.TextColor, false));
        ++i;
    }
}

void UI_clsTextBox::Settext(std::u16string_view v) {
    s_.SelStart = s_.SelEnd = -1;
    if (s_.Style == 3) {
        AddText(v, 0x190000FFu, 100, 0, 0, 0, kTrue);
        return;
    }
    if (s_.Style != 1 && s_.Style != 2) return;
    // The texture counts are lowered while the cells still hold their textures. The origin has
    // none and stays.
    for (size_t i = 1; i < Cells_.size(); ++i) UncountTexture(Cells_[i].Texture.get());
    Cells_.resize(1);
    // A password box keeps the characters in its cells (drawn as "*") and reads them back.
    WalkTextIntoCells(TextWithoutBreaks(v), s_.Style == 1 && s_.bPassword != 0);
    const int32_t last = static_cast<int32_t>(Cells_.size()) - 1;
    if (s_.Style == 1) {
        RelayoutOneLine();
        if (!s_.bPassword) {
            // The caret after the text follows a face code's replacement; without one it stays at
            // the end of the window.
            s_.CaretColumn = static_cast<int32_t>(Cells_.size()) - 1;
            if (!ReplaceFaceCodesOneLine()) s_.CaretColumn = s_.LastVisible;
        }
        s_.CaretColumn = std::min<int32_t>(s_.CaretColumn, static_cast<int32_t>(Cells_.size()) - 1);
        if (last == 0) s_.FirstVisible = 0;
    } else {
        s_.CaretCell = last;
        if (!ReplaceFaceCodesMultiLine()) {
            FlowRows();
            LayoutVisibleRows();
            // The highest scroll value puts the last row at the bottom: rows 0 to 9 with 4 visible
            // give 9 - 4 + 1 = 6. FlowRows comes first because the last cell's Row is read here.
            ScrollBar().SetMax(ClampInt16(static_cast<int64_t>(Cells_.back().Row) - s_.VisibleRows + 1));
            UpdateCaretColumn();
        }
    }
}

// ---- insertion at the caret ----------------------------------------------------------------------

void UI_clsTextBox::AppendText(std::u16string_view strText, int16_t& bSuperLink, std::u16string_view strSuperLink) {
    const std::u16string t = TextWithoutBreaks(strText);
    uint32_t colour = 0;
    // bSuperLink is input and output: when the spec does not parse it comes back as 0 and the text
    // goes in as plain characters.
    if (bSuperLink != 0) {
        bool underline = false;
        bSuperLink = ParseChatLink(strSuperLink, colour, underline, 0) ? kTrue : 0;
        if (bSuperLink == 0) colour = 0;
    }
    if (s_.Style != 1 && s_.Style != 2) return;
    // StartTyping refuses characters without focus, so the box takes it first.
    s_.Focus = kTrue;
    // The link at the caret is broken once, before the loop. The characters then go in with
    // keepLinks set, because another break at the next one would hit the link being built.
    BreakLinkAt(s_.Style == 1 ? s_.CaretColumn : s_.CaretCell, 1);
    const int16_t length = ClampInt16(static_cast<int64_t>(t.size()));
    for (size_t i = 0; i < t.size(); ++i) {
        const std::string bytes = platform::text::ToGbk(std::u16string_view(&t[i], 1));
        // Characters without a GBK code cannot be typed into the box.
        if (bytes.empty() || bytes.size() > 2 || platform::text::FromGbk(bytes) != std::u16string(1, t[i])) continue;
        // Packed like a keyboard code, lead byte high: 我 is CE D2 in GBK, which gives 0xCED2, or
        // -12590 as int16_t. CharFromKeyCode undoes this.
        const uint16_t code = bytes.size() == 2 ? static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 |
                                                                         static_cast<uint8_t>(bytes[1]))
                                                : static_cast<uint8_t>(bytes[0]);
        const int16_t head = i == 0 ? kTrue : 0;
        if (s_.Style == 1)
            InsertCharOneLine(static_cast<int16_t>(code), bSuperLink, head, length, strSuperLink, colour, kTrue);
        else
            InsertCharMultiLine(static_cast<int16_t>(code), bSuperLink, head, length, strSuperLink, colour, kTrue);
    }
}

void UI_clsTextBox::InsertPicture(std::u16string_view strKey) {
    if (s_.Style != 2 || LastIndex() >= kMaxCells) return;
    const int16_t f = FaceAtStart(strKey);
    if (f == 0) return;
    const int32_t cc = std::clamp(s_.CaretCell, 0, LastIndex());
    UI_TextCell cell;
    MakeFaceCell(cell, f);
    const int32_t height = cell.Height;
    Cells_.insert(Cells_.begin() + cc + 1, std::move(cell));
    // The reference is taken after the insert, which may move the cells in memory. The line height
    // is read before FlowRows, so the test below can compare the face with the row as it was.
    const UI_TextCell& p = Cells_[static_cast<size_t>(cc)];
    const int16_t before = p.LineHeight;
    // The cells after the face flow on behind it, so none is left overlapping it.
    FlowRows();
    s_.CaretCell = cc + 1;
    const bool newRow = Cells_[static_cast<size_t>(cc) + 1].Row != Cells_[static_cast<size_t>(cc)].Row;
    UpdateCaretColumn();
    LayoutVisibleRows();
    if (newRow || before < height) ScrollForNewRow(kTrue);
}

int16_t UI_clsTextBox::GetTextFaceNum(std::u16string_view v) const {
    int32_t n = 0;
    for (size_t i = 0; i < v.size();) {
        const int16_t f = v[i] == kFaceLead ? FaceAtStart(v.substr(i)) : 0;
        if (f != 0) {
            ++n;
            i += FaceList_[static_cast<size_t>(f)].FaceKey.size();
        } else {
            ++i;
        }
    }
    return ClampInt16(n);
}

// ---- own-speech history --------------------------------------------------------------------------

void UI_clsTextBox::AddSelfSpeak(std::u16string_view strText) {
    if (s_.Style != 1) return;
    // Entry 0 is a placeholder, so n is both the number of stored lines and the index of the
    // newest.
    const int32_t n = static_cast<int32_t>(SpeakHistory_.size()) - 1;
    // A full ring drops its oldest line at index 1. The n == 0 case keeps one line even for a
    // NumberSpeak of 0 and avoids an erase with no line stored. SpeakShown_ ends one below the new
    // line, so the first step up or down returns that line.
    if (n < s_.NumberSpeak || n == 0) {
        SpeakHistory_.emplace_back(strText);
        SpeakShown_ = n;
        SpeakUpNext_ = SpeakDownNext_ = n + 1;
    } else {
        SpeakHistory_.erase(SpeakHistory_.begin() + 1);
        SpeakHistory_.emplace_back(strText);
        SpeakShown_ = n - 1;
        SpeakUpNext_ = SpeakDownNext_ = n;
    }
}

// When SpeakUpNext_ is not next to the line shown, after a wrap or a step by CrossDownText, the
// position is worked out again from SpeakShown_. Three lines and a fresh entry (shown 2, next 3)
// give 3, 2, 1; next wraps to 3, the distance is 2, and 3 comes again. Without lines the result is
// empty.
std::u16string UI_clsTextBox::CrossUpText() {
    const int32_t n = static_cast<int32_t>(SpeakHistory_.size()) - 1;
    if (SpeakUpNext_ < 1 || SpeakUpNext_ > n) return {};
    if (std::abs(SpeakShown_ - SpeakUpNext_) == 1) {
        SpeakShown_ = SpeakUpNext_;
    } else {
        if (--SpeakShown_ < 1) SpeakShown_ = n;
        SpeakUpNext_ = SpeakShown_;
    }
    const std::u16string out = SpeakHistory_[static_cast<size_t>(SpeakShown_)];
    if (--SpeakUpNext_ < 1) SpeakUpNext_ = n;
    return out;
}

std::u16string UI_clsTextBox::CrossDownText() {
    const int32_t n = static_cast<int32_t>(SpeakHistory_.size()) - 1;
    if (SpeakDownNext_ > n || SpeakDownNext_ <= 0) return {};
    if (std::abs(SpeakShown_ - SpeakDownNext_) == 1) {
        SpeakShown_ = SpeakDownNext_;
    } else {
        if (++SpeakShown_ > n) SpeakShown_ = 1;
        SpeakDownNext_ = SpeakShown_;
    }
    const std::u16string out = SpeakHistory_[static_cast<size_t>(SpeakShown_)];
    if (++SpeakDownNext_ > n) SpeakDownNext_ = 1;
    return out;
}

}  // namespace toolkit
