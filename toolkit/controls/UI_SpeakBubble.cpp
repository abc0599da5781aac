// The speech bubble's text: pieces of text, links and faces, their lines, the background and
// the drawing with its countdown.
#include <algorithm>

#include "platform/gfx/TextureLoader.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsSpeak.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

// The field mark separates the parts of a link, and the other two marks enclose it. ParseLink
// receives what lies between them, without the enclosing marks.
constexpr char16_t kSpeakField = 28, kSpeakLinkStart = 30, kSpeakLinkEnd = 31;

// Sums the widths of characters from..to, both included and counted from 1, because Chars[0] is a
// placeholder. A `to` past the end is cut off, and from > to gives 0.
int32_t SpeakAdvance(const UI_SpeakPiece& p, size_t from, size_t to) {
    int32_t sum = 0;
    for (size_t k = from; k <= to && k < p.Chars.size(); ++k) sum += p.Chars[k].width;
    return sum;
}

}  // namespace

UI_clsSpeak::~UI_clsSpeak() { Delete(); }

// Shifts the pieces already laid out by the same distance, so a move needs no new layout. The
// distance has to be taken before left_ changes: going from 100 to 130 adds 30 to each X. Index 0
// of pieces_ is a placeholder, so the loop starts at 1.
void UI_clsSpeak::SetLeft(int16_t iLeft) {
    const int32_t d = iLeft - left_;
    left_ = iLeft;
    for (size_t i = 1; i < pieces_.size(); ++i) pieces_[i].X += d;
}

void UI_clsSpeak::SetTop(int16_t iTop) {
    const int32_t d = iTop - top_;
    top_ = iTop;
    for (size_t i = 1; i < pieces_.size(); ++i) pieces_[i].Y += d;
}

int16_t UI_clsSpeak::OriginalWidth() const { return static_cast<int16_t>(RoundEven(originalWidth_)); }

// The 12 is the 6-pixel margin on both sides that LayoutPieces uses. This width_ is provisional,
// since the next Talk computes it from the text; originalWidth_ stays as the limit for wrapping.
void UI_clsSpeak::SetOriginalWidth(int16_t iWidth) {
    originalWidth_ = iWidth;
    width_ = iWidth - 12;
}

void UI_clsSpeak::Create(const std::string& strPath, int16_t iDisappearTime) {
    bubbleTexture_ = TextureRef();
    if (platform::gfx::IDevice* d = UI().Device) {
        namespace gfx = platform::gfx;
        if (gfx::Failed(gfx::CreateTextureFromFileEx(d, platform::sys::ResolvePath(strPath), gfx::kDefaultValue,
                                                     gfx::kDefaultValue, 0, 0, gfx::Format::Unknown,
                                                     gfx::Pool::Managed, gfx::ImageFilter::None,
                                                     gfx::ImageFilter::None, 0x00FF0000u, nullptr,
                                                     bubbleTexture_.put())))
            bubbleTexture_ = TextureRef();
    }
    if (bubbleTexture_) CountTexture(bubbleTexture_.get());
    disappearTime_ = iDisappearTime;
    fontName_ = u"宋体";
    fontSize_ = 9;
}

// Keeps the two pointers and builds no texture yet; LayoutPieces reads the bitmaps at each Talk.
// Delete does not unload them, so they remain the caller's and must outlive the last Talk.
void UI_clsSpeak::CreateEx(FIBITMAP* panDib, FIBITMAP* vDib, int16_t iDisappearTime) {
    panelBitmap_ = panDib;
    tailBitmap_ = vDib;
    disappearTime_ = iDisappearTime;
    fontName_ = u"宋体";
    fontSize_ = 9;
}

uint32_t UI_clsSpeak::SpeakQualityColor(int32_t quality) {
    switch (quality) {
        case 2: return 0xFFF2E805u;
        case 4: return 0xFF00FF00u;
        case 8: return 0xFFFB7803u;
        case 16: return 0xFF8000FFu;
        default: return 0xFFFFFFFFu;
    }
}

// The part after the last field mark becomes the shown text, and the fields before it choose the
// colour. With | for the mark, "1|a|b|c|8|Sword" shows "Sword" in the colour of quality 8,
// 0xFFFB7803. Type 0 needs exactly three fields and gives yellow. The shown text is already set
// when a later test returns 0, so the caller still adds the piece.
uint32_t UI_clsSpeak::ParseLink(std::u16string_view body, std::u16string* shown) {
    shown->clear();
    const size_t p = body.rfind(kSpeakField);
    if (p == std::u16string_view::npos) return 0;
    *shown = body.substr(p + 1);
    const auto fields = txt::Split(body.substr(0, p), std::u16string(1, kSpeakField));
    if (fields.size() < 2 || !txt::IsNumeric(fields[0])) return 0;
    const double type = txt::CDbl(fields[0]);
    if (type == 1 && fields.size() >= 5 && txt::IsNumeric(fields[4]))
        return SpeakQualityColor(RoundEven(txt::CDbl(fields[4])));
    if (type == 0 && fields.size() == 3) return 0xFFFFFF00u;
    return 0;
}

// Returns the index of the face whose key begins the text, or 0 for none, which is free because
// index 0 is unused. The first match in table order wins, so a key that is the beginning of
// another key hides it if it stands earlier.
int16_t UI_clsSpeak::FindFace(std::u16string_view text) {
    const auto& table = UI().SpeakFaceTable;
    for (size_t i = 1; i < table.size(); ++i) {
        const auto& key = table[i].FaceKey;
        if (!key.empty() && text.substr(0, key.size()) == key) return static_cast<int16_t>(i);  // "" never matches
    }
    return 0;
}

void UI_clsSpeak::AddTextPiece(std::u16string text, uint32_t colour) {
    UI_SpeakPiece p;
    int32_t w = 0, h = 0;
    MeasureChars(text, fontName_, fontSize_, colour, p.Chars, &w, &h, false, false, false, false,
                 IsPointFontFace(fontName_, fontSize_));
    if (text.empty()) return;
    p.Text = std::move(text);
    p.Width = w;
    p.Height = h;
    p.Color = colour;
    pieces_.push_back(std::move(p));
}

// Cuts the text into pieces and appends them to pieces_. `s` marks where the pending plain text
// begins and `i` the character under test; each face or link first flushes s..i, which keeps the
// pieces in reading order.
void UI_clsSpeak::SplitPieces(std::u16string_view text) {
    size_t s = 0, i = 0;
    auto flush = [&](size_t end) {
        if (end > s) AddTextPiece(std::u16string(text.substr(s, end - s)), color_);
    };
    while (i < text.size()) {
        if (text[i] == kFaceLead) {
            if (const int16_t f = FindFace(text.substr(i))) {
                flush(i);
                const auto& face = UI().SpeakFaceTable[static_cast<size_t>(f)];
                UI_SpeakPiece p;
                p.FaceIndex = f;
                p.Width = face.SpriteWidth;
                p.Height = face.SpriteHeight;
                pieces_.push_back(std::move(p));
                i += face.FaceKey.size();
                s = i;
                continue;
            }
        } else if (text[i] == kSpeakLinkStart && text.size() - i - 1 >= 4) {
            // Without an end mark the start mark counts as ordinary text and the scan moves on by
            // one character. A link with nothing to show is consumed whole and adds no piece.
            const size_t j = text.find(kSpeakLinkEnd, i);
            if (j != std::u16string_view::npos) {
                flush(i);
                std::u16string shown;
                const uint32_t colour = ParseLink(text.substr(i + 1, j - i - 1), &shown);
                if (!shown.empty()) AddTextPiece(shown, colour);
                s = i = j + 1;
                continue;
            }
        }
        ++i;
    }
    flush(text.size());
}

// Breaks the pieces into lines, then sizes the bubble and builds its background. `u` is the width
// used on the current line and `h` its tallest piece so far. Results go to `placed`, because one
// text piece may become several and pieces_ is still being read.
void UI_clsSpeak::LayoutPieces() {
    const int32_t x0 = left_ + 6;
    const int32_t lineWidth = RoundEven(originalWidth_ - 12);
    std::vector<UI_SpeakPiece> placed(1);
    std::vector<int32_t> lineHeights;
    int32_t x = x0, y = top_ + 6, u = 0, h = 0;
    int16_t lineNo = 1;
    size_t lineFirst = 1;
    // The line's height is known only now, so it is written back to the pieces from lineFirst on.
    // Lines are 2 pixels apart.
    auto closeLine = [&] {
        for (size_t k = lineFirst; k < placed.size(); ++k) placed[k].LineHeight = static_cast<int16_t>(h);
        lineHeights.push_back(h);
        y += h + 2;
        x = x0;
        u = 0;
        h = 0;
        ++lineNo;
        lineFirst = placed.size();
    };
    auto put = [&](UI_SpeakPiece p, int32_t px) {
        p.X = px;
        p.Y = y;
        p.LineNo = lineNo;
        placed.push_back(std::move(p));
    };
    // A copy of a text piece holding characters from..to (1-based).
    auto slice = [](const UI_SpeakPiece& p, size_t from, size_t to) {
        // Text counts from 0 and Chars from 1, hence from - 1 on one side only. The new
        // placeholder in front keeps Chars.size() - 1 equal to the number of characters.
        UI_SpeakPiece s = p;
        s.Text = p.Text.substr(from - 1, to - from + 1);
        s.Chars.assign(1, CharMetric{});
        s.Chars.insert(s.Chars.end(), p.Chars.begin() + static_cast<std::ptrdiff_t>(from),
                       p.Chars.begin() + static_cast<std::ptrdiff_t>(to + 1));
        s.Width = SpeakAdvance(p, from, to);
        return s;
    };
    // The last character (from `from` on) whose running width still fits in `room`.
    auto fitting = [](const UI_SpeakPiece& p, size_t from, int32_t room) {
        // When nothing fits the result is from - 1, which the callers test for. With characters 8
        // wide and a room of 88, eleven fit.
        size_t m = from - 1;
        int32_t sum = 0;
        while (m + 1 < p.Chars.size() && sum + p.Chars[m + 1].width <= room) sum += p.Chars[++m].width;
        return m;
    };

    for (size_t i = 1; i < pieces_.size(); ++i) {
        UI_SpeakPiece& p = pieces_[i];
        if (u + p.Width <= lineWidth) {
            x += p.Width;
            u += p.Width;
            h = std::max(h, p.Height);
            put(p, x - p.Width);
            continue;
        }
        // A text piece that is too wide fills the rest of this line and goes on below. For an
        // original width of 200 a line holds 188; after a piece of 100, a text of 120 has 88 left
        // for its first part.
        if (p.FaceIndex == 0) {
            const size_t n = p.Chars.size() - 1;
            h = std::max(h, p.Height);
            size_t m = fitting(p, 1, lineWidth - u);
            if (m >= 1) put(slice(p, 1, m), x);
            closeLine();
            size_t q = m + 1;
            while (q <= n) {
                // The remainder fits on one line, which stays open so that the next piece can
                // follow it.
                if (SpeakAdvance(p, q, n) <= lineWidth) {
                    UI_SpeakPiece rest = slice(p, q, n);
                    h = std::max(h, p.Height);
                    x += rest.Width;
                    u += rest.Width;
                    put(std::move(rest), x0);
                    break;
                }
                m = fitting(p, q, lineWidth);
                // Without this q would not advance and the loop would not end.
                if (m < q) m = q;  // a character wider than the line stands alone
                h = std::max(h, p.Height);
                put(slice(p, q, m), x0);
                closeLine();
                q = m + 1;
            }
            continue;
        }
        // A face cannot be split, so it moves to a new line whole, even if it is wider than that
        // line.
        closeLine();
        u = p.Width;
        h = p.Height;
        x = x0 + p.Width;
        put(p, x0);
    }
    const bool any = placed.size() > 1;
    for (size_t k = lineFirst; k < placed.size(); ++k) placed[k].LineHeight = static_cast<int16_t>(h);
    if (any) lineHeights.push_back(h);
    // Aligns the pieces at the bottom of their line: a text 12 high beside a face 24 high moves
    // down by 12.
    for (size_t k = 1; k < placed.size(); ++k)
        if (placed[k].Height < placed[k].LineHeight) placed[k].Y += placed[k].LineHeight - placed[k].Height;
    pieces_ = std::move(placed);

    int64_t sum = 0, total = 0;
    for (int32_t lh : lineHeights) sum += lh;
    for (size_t k = 1; k < pieces_.size(); ++k) total += pieces_[k].Width;
    const int32_t tailWidth = tailBitmap_ ? static_cast<int32_t>(FreeImage_GetWidth(tailBitmap_)) : 0;
    const int32_t tailHeight = tailBitmap_ ? static_cast<int32_t>(FreeImage_GetHeight(tailBitmap_)) : 0;
    height_ = static_cast<int32_t>(sum + 2 * static_cast<int64_t>(lineHeights.size()) + 12) + tailHeight;
    width_ = total < originalWidth_ ? static_cast<int32_t>(total + 12) : RoundEven(originalWidth_ - 3);

    // The count must drop while the texture is still held, before the reference is cleared.
    if (bubbleTexture_) UncountTexture(bubbleTexture_.get());
    bubbleTexture_ = TextureRef();
    if (!panelBitmap_) {
        width_ = height_ = 0;
        return;
    }
    FIBITMAP* tiled = TileNineGrid(panelBitmap_, &width_, &height_);
    if (!tiled) return;
    // The tail is centred, and its lower edge stays one pixel above the bottom of the bubble. An
    // alpha above 255 makes FreeImage copy the pixels without blending.
    if (tailBitmap_)
        FreeImage_Paste(tiled, tailBitmap_, RoundEven((width_ - tailWidth) / 2.0), height_ - tailHeight - 1, 256);
    bubbleTexture_ = BitmapToTexture(tiled, &width_, &height_);
    if (bubbleTexture_) CountTexture(bubbleTexture_.get());
    FreeImage_Unload(tiled);
}

// Runs after the layout, when the text pieces have their final cut. Each text piece owns a counted
// texture; a face piece borrows the one of its table entry and is not counted here. The texture's
// size replaces the measured one for drawing, while X and Y stay as laid out.
void UI_clsSpeak::MakePieceTextures() {
    auto& ui = UI();
    for (size_t i = 1; i < pieces_.size(); ++i) {
        UI_SpeakPiece& p = pieces_[i];
        if (p.FaceIndex == 0) {
            int32_t w = 0, h = 0;
            p.Texture = TextToTexture(p.Text, fontName_, fontSize_, p.Color, &w, &h, false, false, false, false,
                                      IsPointFontFace(fontName_, fontSize_), kDefaultRimColour);
            if (p.Texture) CountTexture(p.Texture.get());
            p.Width = w;
            p.Height = h;
            continue;
        }
        const UI_FaceRecord& face = ui.SpeakFaceTable[static_cast<size_t>(p.FaceIndex)];
        if (face.ResId != 0) {
            ReloadResTexture(face.ResId);
            if (static_cast<size_t>(face.ResId) < ui.ResTable.size())
                p.Texture = ui.ResTable[static_cast<size_t>(face.ResId)].Texture;
        } else {
            p.Texture = face.Texture;
        }
    }
}

// Uncounts text textures only, matching MakePieceTextures, and leaves the placeholder at index 0.
void UI_clsSpeak::ReleasePieces() {
    for (size_t i = 1; i < pieces_.size(); ++i)
        if (pieces_[i].FaceIndex == 0 && pieces_[i].Texture) UncountTexture(pieces_[i].Texture.get());
    pieces_.assign(1, UI_SpeakPiece{});
}

// Replaces the bubble's text and restarts its countdown. Old pieces go first because SplitPieces
// appends; the layout needs the pieces, and the textures need the layout. Line breaks are dropped,
// so lines break by width alone.
void UI_clsSpeak::Talk(std::u16string_view strText) {
    std::u16string text;
    text.reserve(strText.size());
    for (char16_t c : strText)
        if (c != u'\r' && c != u'\n') text.push_back(c);
    ReleasePieces();
    remaining_ = disappearTime_;
    SplitPieces(text);
    LayoutPieces();
    MakePieceTextures();
    // Taken after the textures are made, so the time spent on them does not shorten the first
    // second.
    secondTick_ = platform::sys::timeGetTime();
    visible_ = kTrue;
}

// Draws the background and then the pieces, steps the face animations and counts down the seconds.
// With a lost device nothing is drawn and no frame advances, but the countdown goes on.
void UI_clsSpeak::Render(int16_t bLostDevice) {
    if (!visible_) return;
    auto& table = UI().SpeakFaceTable;
    const uint32_t now = platform::sys::timeGetTime();
    std::vector<bool> due(table.size());
    // Decided once per face before drawing, so that all pieces with the same face step in the same
    // call. The unsigned difference stays right when the millisecond clock wraps round.
    for (size_t f = 1; f < table.size(); ++f)
        due[f] = now - table[f].LastFrameTime >= static_cast<uint32_t>(std::max<int16_t>(table[f].Speed, 0));
    if (!bLostDevice) {
        DrawSprite(bubbleTexture_.get(), 0, 0, static_cast<float>(width_), static_cast<float>(height_),
                   static_cast<float>(left_), static_cast<float>(top_));
        for (size_t i = 1; i < pieces_.size(); ++i) {
            UI_SpeakPiece& p = pieces_[i];
            if (p.FaceIndex == 0) {
                DrawSprite(p.Texture.get(), 0, 0, static_cast<float>(p.Width), static_cast<float>(p.Height),
                           static_cast<float>(p.X), static_cast<float>(p.Y));
                continue;
            }
            const UI_FaceRecord& face = table[static_cast<size_t>(p.FaceIndex)];
            DrawSprite(p.Texture.get(), static_cast<float>(p.Frame * face.SpriteWidth), 0,
                       static_cast<float>(p.Width), static_cast<float>(p.Height), static_cast<float>(p.X),
                       static_cast<float>(p.Y));
            // The frames lie side by side in the texture, so frame 3 of a face 24 wide starts at
            // 72. The test on FrameCount avoids a division by zero.
            if (due[static_cast<size_t>(p.FaceIndex)] && face.FrameCount > 0)
                p.Frame = static_cast<int16_t>((p.Frame + 1) % face.FrameCount);
        }
    }
    for (size_t f = 1; f < table.size(); ++f)
        if (due[f]) table[f].LastFrameTime = now;
    // At most one second is taken off per call, however long the gap was. With a time of 5 the
    // bubble hides at the fifth step.
    if (now - secondTick_ >= 1000) {
        if (--remaining_ <= 0) {
            visible_ = kFalse;
            id_ = 0;
        }
        secondTick_ = now;
    }
}

// Leaves the bubble empty but usable, and a second call finds nothing more to uncount, so the
// destructor may follow an explicit Delete.
void UI_clsSpeak::Delete() {
    ReleasePieces();
    if (bubbleTexture_) UncountTexture(bubbleTexture_.get());
    bubbleTexture_ = TextureRef();
}

}  // namespace toolkit
