/*
 * Tracks input-method state for the toolkit and passes requests on to the desktop's input-method
 * service and to the window's composition point. Messages enter through the OnWM_ members, which
 * refresh the composition, result and candidate texts; DrawIME then decides from the composition
 * whether the bar counts as visible and has BuildBar paint it into a texture. Service calls go
 * through Methods(), which may return null, so members check it before touching methods_. The
 * candidate list is never empty: its cleared state is a single blank entry.
 */
#include "toolkit/controls/UI_clsIME.h"

#include <algorithm>
#include <cstdio>

#include <FreeImage.h>

#include "platform/ime/InputMethods.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Ime.h"
#include "platform/window/Messages.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit {

namespace win = platform::window;

namespace {
constexpr uint32_t kBarColour = ARGB(180, 67, 68, 72);
constexpr uint32_t kCandidateColour = ARGB(255, 255, 255, 255);
constexpr uint32_t kCompositionColour = ARGB(255, 215, 188, 4);
// Appended to the composition text when it is stored. An empty composition is therefore held as
// "|", which DrawIME treats like no text at all.
constexpr char16_t kCaretMark[] = u"|";
const std::u16string kBarFont = u"\u5b8b\u4f53";  // 宋体
constexpr int16_t kBarFontSize = 12;
constexpr intptr_t kOpenCandidate = 3, kCloseCandidate = 4, kChangeCandidate = 5, kSetConversionMode = 6;
constexpr intptr_t kCompStr = 0x8, kResultStr = 0x800;

// The engine after `current` in `engines` (the first when `current` is not in it).
std::string EngineAfter(const std::vector<std::string>& engines, const std::string& current) {
    // The search wraps: after the last of A, B, C comes A. The list must not be empty, because
    // front() has no element to return then; both callers make sure of that.
    const auto at = std::find(engines.begin(), engines.end(), current);
    if (at == engines.end() || at + 1 == engines.end()) return engines.front();
    return *(at + 1);
}
}  // namespace

UI_clsIME::UI_clsIME() = default;
UI_clsIME::~UI_clsIME() = default;

void UI_clsIME::UseInputMethods(std::unique_ptr<platform::ime::InputMethods> methods) {
    methods_ = std::move(methods);
    // Marks the connection as already tried, so a null service given here stays null instead of
    // being replaced by a desktop connection.
    methodsTried_ = true;
}

platform::ime::InputMethods* UI_clsIME::Methods() {
    if (!methodsTried_) {
        // Set before connecting, so a failed attempt is not repeated and its message is printed a
        // single time.
        methodsTried_ = true;
        std::string error;
        methods_ = platform::ime::ConnectIBus(&error);
        if (!methods_)
            std::fprintf(stderr, "input method: %s; engine switches, modes and candidate pages do nothing\n",
                         error.c_str());
    }
    return methods_.get();
}

bool UI_clsIME::InputMethodInUse() {
    auto* m = Methods();
    if (!m) return false;
    const std::string engine = m->CurrentEngine();
    // An empty engine name counts as no input method. A true result also proves that methods_ is
    // not null, which DisableIME relies on.
    return !engine.empty() && !platform::ime::IsKeyboardLayout(engine);
}

void UI_clsIME::ReadModes() {
    auto* m = Methods();
    if (!m) return;
    // A mode for which the service reports no state is taken as off.
    isSharp_ = m->ModeState(platform::ime::Mode::FullShape).value_or(false) ? kTrue : kFalse;
    isSymbol_ = m->ModeState(platform::ime::Mode::FullSymbol).value_or(false) ? kTrue : kFalse;
}

// The object lives in the shared UI state, so the reference is good for as long as that state
// keeps it. The check and the creation take no lock.
UI_clsIME& SharedIME() {
    auto& ime = UI().IME;
    if (!ime) ime = std::make_unique<UI_clsIME>();
    return *ime;
}

int16_t UI_clsIME::Visible() {
    // Reading the property has effects: while the bar is hidden, it can switch the desktop's
    // engine, turns imeEnabled_ off and clears the composition.
    if (!visible_) DisableIME();
    return visible_;
}

// An unchanged value returns early, so no composition call is made for it. The bar's rectangle is
// not updated here; it takes the new position when it is next computed.
void UI_clsIME::SetLeft(int32_t v) {
    if (v == left_) return;
    left_ = v;
    SetCompositionPos();
}

void UI_clsIME::SetTop(int32_t v) {
    if (v == top_) return;
    top_ = v;
    SetCompositionPos();
}

void UI_clsIME::Setwidth(int32_t v) {
    if (v == width_) return;
    width_ = v;
    SetQuad(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(width_),
            static_cast<float>(height_), kBarColour, kBarColour, kBarColour, kBarColour, barQuad_);
    barTextWidth_ = width_;
}

void UI_clsIME::Setheight(int32_t v) {
    if (v == height_) return;
    height_ = v;
    SetQuad(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(width_),
            static_cast<float>(height_), kBarColour, kBarColour, kBarColour, kBarColour, barQuad_);
}

// Stores the position without moving the composition window; a later change through SetLeft or
// SetTop does that.
void UI_clsIME::Create(int32_t left, int32_t top, int32_t width, int32_t height) {
    visible_ = kTrue;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    SetQuad(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width), static_cast<float>(height),
            kBarColour, kBarColour, kBarColour, kBarColour, barQuad_);
    barTextWidth_ = width;
}

void UI_clsIME::SetCompositionPos() {
    // Without a window (or an input method) nothing moves; the point is kept all the same.
    if (UI().MainWindow) win::ImmSetCompositionPos(UI().MainWindow, left_, top_);
}

void UI_clsIME::DrawIME() {
    // Visibility follows the composition text alone, whatever the candidate list holds.
    if (!compStr_.empty() && compStr_ != kCaretMark) {
        visible_ = kTrue;
        BuildBar();
    } else {
        visible_ = kFalse;
    }
}

void UI_clsIME::DisableIME() {
    if (InputMethodInUse()) {
        // Bounded by the list: where every engine is an input method, each is tried once.
        const std::vector<std::string> engines = methods_->Engines();
        // The engine in use is read again on each pass, so stepping stops at the first keyboard
        // layout. With A and B input methods, C a layout and A in use, it selects B, then C, and
        // ends. An empty list skips the loop, which keeps EngineAfter from being called with
        // nothing to return.
        for (size_t tried = 0; tried < engines.size() && InputMethodInUse(); ++tried)
            methods_->SelectEngine(EngineAfter(engines, methods_->CurrentEngine()));
    }
    imeEnabled_ = kFalse;
    compStr_.clear();
}

void UI_clsIME::NextIME() {
    // Does nothing until EnableIME has been called. DisableIME and a language change request
    // switch it off again.
    if (!imeEnabled_ || !Methods()) return;
    const std::vector<std::string> engines = methods_->Engines();
    if (!engines.empty()) methods_->SelectEngine(EngineAfter(engines, methods_->CurrentEngine()));
}

void UI_clsIME::SharpIME(intptr_t) {
    if (!Methods()) return;
    methods_->ToggleMode(platform::ime::Mode::FullShape);
    // What the notification of the new conversion mode does where a host routes it.
    ReadModes();
}

void UI_clsIME::SymbolIME(intptr_t) {
    if (!Methods()) return;
    methods_->ToggleMode(platform::ime::Mode::FullSymbol);
    ReadModes();
}

int32_t UI_clsIME::OnWM_INPUTLANGCHANGEREQUEST() {
    imeEnabled_ = kFalse;
    return 0;
}

int32_t UI_clsIME::OnWM_INPUTLANGCHANGE(intptr_t) {
    // With a plain keyboard layout in use the modes are not read, and both flags keep their last
    // values.
    if (InputMethodInUse()) ReadModes();
    ResetCandidates();
    compStr_.clear();
    visible_ = kFalse;
    return 0;
}

int16_t UI_clsIME::OnWM_IME_NOTIFY(intptr_t hwnd, intptr_t wParam) {
    switch (wParam) {
        case kOpenCandidate:
        case kChangeCandidate:
            // Candidates are read before drawing because BuildBar paints from candList_.
            // GetCandidateString may mark the bar hidden, but DrawIME runs last and settles
            // visibility from the composition.
            GetCandidateString(hwnd);
            DrawIME();
            break;
        case kCloseCandidate:
            ResetCandidates();
            compStr_.clear();
            visible_ = kFalse;
            break;
        case kSetConversionMode:
            if (InputMethodInUse()) ReadModes();
            break;
        default:
            break;
    }
    return kTrue;
}

int16_t UI_clsIME::OnWM_IME_COMPOSITION(intptr_t hwnd, intptr_t lParam) {
    // The two flags are separate bits, so one message can update both texts: 0x808 sets the
    // composition and the result.
    if (lParam & kCompStr) compStr_ = win::ImmGetCompositionString(hwnd, kCompStr) + kCaretMark;
    if (lParam & kResultStr) resultStr_ = win::ImmGetCompositionString(hwnd, kResultStr);
    // With two or more entries in the list, redrawing is left to the candidate notifications. One
    // entry is either the blank placeholder or a page of a single candidate.
    if (candList_.size() <= 1) DrawIME();
    return kTrue;
}

int16_t UI_clsIME::GetCandidateString(intptr_t) {
    ResetCandidates();
    const std::vector<std::u16string> page = Methods() ? methods_->CandidatePage() : std::vector<std::u16string>();
    if (page.empty()) {
        visible_ = kFalse;
        return kFalse;
    }
    // The list takes the page's full length, so entries from the first empty candidate onwards
    // stay blank. The function returns kFalse on each path; callers must look at the list to learn
    // whether a page was found.
    candList_.assign(page.size(), std::u16string());
    for (size_t j = 0; j < page.size() && !page[j].empty(); ++j)
        candList_[j] = platform::text::CStr(static_cast<int32_t>(j + 1)) + u"." + page[j];
    return kFalse;
}

int16_t UI_clsIME::GetCandidateString(const std::vector<uint8_t>& list) {
    ResetCandidates();
    const size_t size = list.size();
    if (size == 0) {
        visible_ = kFalse;
        return kFalse;
    }
    // Byte 20 is the lowest byte of the structure's page size and byte 16 that of its page start,
    // so both values range from 0 to 255. A list too short to hold a field reads as 0 there.
    const int32_t count = size > 20 ? list[20] : 0;
    if (count < 1) {
        visible_ = kFalse;
        return kFalse;
    }
    const size_t pageStart = size > 16 ? list[16] : 0;
    std::vector<std::u16string> page(static_cast<size_t>(count));
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
        // The offset table starts at byte 24 with four bytes per entry. With page start 9, the
        // first candidate's entry is at 9 * 4 + 24 = 60.
        const size_t field = (pageStart + j) * 4 + 24;
        if (field + 1 >= size) break;  // the offset table runs past the list
        // Takes the low 16 bits of the offset, lowest byte first: 0x50 followed by 0x01 is 0x150,
        // or 336.
        const size_t offset = static_cast<size_t>(list[field]) | static_cast<size_t>(list[field + 1]) << 8;
        if (offset >= size) break;  // an offset past the list ends the page
        size_t end = offset + 1;
        while (end < size && list[end] != 0) ++end;
        std::u16string text;
        // Text needs at least two bytes, the length of one Chinese character in GBK. Anything
        // shorter counts as empty and ends the page. As the scan for the end starts at the second
        // byte, a zero in first place can be included and is removed before decoding.
        if (end - offset > 1) {
            std::string bytes(reinterpret_cast<const char*>(list.data()) + offset, end - offset);
            if (!bytes.empty() && bytes.front() == '\0') bytes.erase(0, 1);
            text = platform::text::FromGbk(bytes);
        }
        if (text.empty()) break;
        page[j] = platform::text::CStr(static_cast<int32_t>(j + 1)) + u"." + text;
    }
    candList_ = std::move(page);
    return kFalse;
}

void UI_clsIME::ClearList() {
    compStr_.clear();
    if (barTexture_) {
        // The texture must be uncounted while the pointer is still held, so this comes before the
        // reset. The candidate list is left as it is.
        UncountTexture(barTexture_.get());
        barTexture_.reset();
    }
}

void UI_clsIME::BuildBar() {
    int32_t widest = GetTextWidth(compStr_, kBarFont, kBarFontSize);
    for (const auto& c : candList_)
        if (!c.empty()) widest = std::max(widest, GetTextWidth(c, kBarFont, kBarFontSize));
    barTextWidth_ = widest;
    // The bar is 12 pixels wider than its widest text, and its height is at least 1 so that the
    // bitmap can be allocated even when height_ is 0.
    const int32_t bw = barTextWidth_ + 12, bh = std::max(height_, 1);
    FIBITMAP* bar = FreeImage_Allocate(std::max(bw, 1), bh, 32);
    if (!bar) return;
    const bool point = IsPointFontFace(kBarFont, kBarFontSize);
    auto paste = [&](const std::u16string& text, uint32_t colour, int32_t y) {
        FIBITMAP* t = TextToBitmap(text, kBarFont, kBarFontSize, colour, false, false, false, false, point);
        if (!t) return;
        // A text that does not fit in full is left out, not cut. For example, a 16-pixel-high
        // composition at y 198 needs a bar at least 214 high.
        if (static_cast<int32_t>(FreeImage_GetWidth(t)) <= bw && y + static_cast<int32_t>(FreeImage_GetHeight(t)) <= bh)
            PasteBitmap(bar, t, 0, y);
        FreeImage_Unload(t);
    };
    // Rows are 20 pixels apart, so the tenth candidate starts at 180, just above the composition
    // at 198. Blank entries are skipped but keep their row.
    for (size_t j = 0; j < candList_.size(); ++j)
        if (!candList_[j].empty()) paste(candList_[j], kCandidateColour, static_cast<int32_t>(j) * 20);
    paste(compStr_, kCompositionColour, 198);
    // The old texture is uncounted before the assignment replaces it. If no new one comes back,
    // width_ keeps its value.
    if (barTexture_) UncountTexture(barTexture_.get());
    int32_t w = 0, h = 0;
    barTexture_ = BitmapToTexture(bar, &w, &h);
    if (barTexture_) width_ = w;
    // The bitmap is released once the texture has been made from it; each text bitmap was already
    // released inside paste.
    FreeImage_Unload(bar);
    // From here on the rectangle's width follows the measured text plus 6, not width_, until
    // Setwidth or Setheight computes it again.
    SetQuad(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(barTextWidth_ + 6),
            static_cast<float>(height_), kBarColour, kBarColour, kBarColour, kBarColour, barQuad_);
}

}  // namespace toolkit
