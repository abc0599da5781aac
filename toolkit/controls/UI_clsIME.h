// The toolkit's one input-method object. Its working task is to keep the input method's
// composition window at the caret of the focused text box: the box writes a point near its
// caret into Left and Top, and every change moves the composition window of the main window.
// It also keeps the composition, result and candidate texts of the input-method messages a host
// routes to the OnWM_ members, and builds a bar picture of them that Render never shows.
// Switching engines, the full-shape and symbol modes and the candidate page go to the desktop's
// input-method service (platform/ime), connected at the first member that needs it; where no
// service runs, those members do nothing beyond their effects on this object's state, and the
// object says so once on standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace platform::ime {
class InputMethods;
}

namespace toolkit {

class UI_clsIME {
public:
    UI_clsIME();
    ~UI_clsIME();
    UI_clsIME(const UI_clsIME&) = delete;
    UI_clsIME& operator=(const UI_clsIME&) = delete;

    // The get runs DisableIME first when the bar counts as hidden.
    int16_t Visible();
    void SetVisible(int16_t v) { visible_ = v; }
    int32_t Left() const { return left_; }
    void SetLeft(int32_t v);
    int32_t Top() const { return top_; }
    void SetTop(int32_t v);
    int32_t width() const { return width_; }
    void Setwidth(int32_t v);
    int32_t height() const { return height_; }
    void Setheight(int32_t v);

    void Create(int32_t left, int32_t top, int32_t width, int32_t height);
    void DrawIME();
    void Render() {}
    // Steps through the user's engines until a keyboard layout is in use (each tried once at
    // most), then switches the input method off for the host.
    void DisableIME();
    void EnableIME() { imeEnabled_ = kTrue; }
    // While switched on: the engine after the one in use, in the user's order.
    void NextIME();
    // Switch the engine's full-shape (symbol) mode over and read both modes again.
    void SharpIME(intptr_t hwnd);
    void SymbolIME(intptr_t hwnd);
    int16_t GetIMEState() const { return imeEnabled_; }
    std::u16string GetIMEStr() const { return {}; }
    const std::u16string& GetIMECompStr() const { return compStr_; }
    const std::u16string& GetIMEresultStr() const { return resultStr_; }
    int16_t IfIMESharp() const { return isSharp_; }
    int16_t IfIMESymbol() const { return isSymbol_; }
    std::u16string GetCurCandString() const { return {}; }

    int32_t OnWM_INPUTLANGCHANGEREQUEST();
    int32_t OnWM_INPUTLANGCHANGE(intptr_t hwnd);
    int16_t OnWM_IME_NOTIFY(intptr_t hwnd, intptr_t wParam);
    int16_t OnWM_IME_COMPOSITION(intptr_t hwnd, intptr_t lParam);
    // The candidate page the input-method service shows, numbered "1.", "2.", ...; an empty
    // candidate ends the page. No page hides the bar.
    int16_t GetCandidateString(intptr_t hwnd);
    // The same reading over a CANDIDATELIST given as its bytes (the list's GBK strings).
    int16_t GetCandidateString(const std::vector<uint8_t>& list);
    void Delete() { ClearList(); }
    void ClearList();

    const std::vector<std::u16string>& CandList() const { return candList_; }
    int32_t BarTextWidth() const { return barTextWidth_; }
    const TLVertex* BarQuad() const { return barQuad_; }
    bool HasBarTexture() const { return static_cast<bool>(barTexture_); }

    // The input-method service to use from now on instead of connecting to the desktop's (null:
    // none).
    void UseInputMethods(std::unique_ptr<platform::ime::InputMethods> methods);

private:
    // The service, connected at the first call; null where none runs.
    platform::ime::InputMethods* Methods();
    bool InputMethodInUse();
    void ReadModes();
    void SetCompositionPos();
    void BuildBar();
    void ResetCandidates() { candList_.assign(1, std::u16string()); }

    int16_t visible_ = kFalse;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int16_t imeEnabled_ = kFalse;
    std::u16string compStr_, resultStr_;
    int16_t isSharp_ = kFalse, isSymbol_ = kFalse;
    std::vector<std::u16string> candList_ = std::vector<std::u16string>(1);
    int32_t barTextWidth_ = 0;
    TLVertex barQuad_[4];
    TextureRef barTexture_;
    std::unique_ptr<platform::ime::InputMethods> methods_;
    bool methodsTried_ = false;
};

// The toolkit's single input-method object, made on first use.
UI_clsIME& SharedIME();

}  // namespace toolkit
