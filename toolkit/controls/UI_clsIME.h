// The toolkit's one input-method object. Its working task is to keep the input method's
// composition window at the caret of the focused text box: the box writes a point near its
// caret into Left and Top, and every change moves the composition window of the main window.
// It also keeps the composition, result and candidate texts of the input-method messages a host
// routes to the OnWM_ members, and builds a bar picture of them that Render never shows.
// Keyboard layouts and the shape/symbol hot keys have no platform call here: those members keep
// only their effects on this object's state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/core/UI_Types.h"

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
    void DisableIME();
    void EnableIME() { imeEnabled_ = kTrue; }
    void NextIME() {}
    void SharpIME(intptr_t) {}
    void SymbolIME(intptr_t) {}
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
    // The first candidate list of the window's input context. The platform offers no candidate
    // list, so the page read from it is always empty.
    int16_t GetCandidateString(intptr_t hwnd);
    // The same reading over a CANDIDATELIST given as its bytes (the list's GBK strings).
    int16_t GetCandidateString(const std::vector<uint8_t>& list);
    void Delete() { ClearList(); }
    void ClearList();

    const std::vector<std::u16string>& CandList() const { return candList_; }
    int32_t BarTextWidth() const { return barTextWidth_; }
    const TLVertex* BarQuad() const { return barQuad_; }
    bool HasBarTexture() const { return static_cast<bool>(barTexture_); }

private:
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
};

// The toolkit's single input-method object, made on first use.
UI_clsIME& SharedIME();

}  // namespace toolkit
