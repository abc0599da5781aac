// Hover texts and chat lines: arbitrary texts over an alphabet of the tip's tag pieces and the
// bubble's link and face characters go through a tip (run and texture mode, narrow and wide)
// and a bubble. The first byte picks the widths; every other byte picks one piece.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "tests/toolkit/fuzz/FuzzToolkit.h"
#include "toolkit/controls/UI_clsSpeak.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_SharedState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toolkit;
    fuzz::EnsureToolkitWithGlyphs();
    if (size == 0 || size > 512) return 0;
    static const char16_t* const pieces[] = {
        u"<n>", u"<t:", u"<t:5>", u"<t:80>", u"<c:", u"255,255,0,0", u"</c>", u"<f:", u"</f>", u"<s:", u"14", u"</s>",
        u"<img:", u"1,2,0,0", u"1,2", u">", u"<l:", u"0", u"</l>", u",", u"\u6211", u"a", u" ", u"\r\n", u"/1", u"/",
        u"\x1e", u"\x1c", u"\x1f", u"1", u"-3", u"\u9e70",
    };
    constexpr size_t n = sizeof(pieces) / sizeof(pieces[0]);
    std::u16string text;
    for (size_t i = 1; i < size; ++i) text += pieces[data[i] % n];

    platform::sys::TestClock clock(1000);
    auto& ui = UI();
    if (ui.TipResTable.size() == 1) {
        UI_TipRes r;
        r.ResId = 1;
        r.ResType = 2;
        r.TexWidth = 24;
        r.TexHeight = 12;
        r.SpriteWidth = 12;
        r.SpriteHeight = 12;
        r.FrameCount = 2;
        ui.TipResTable.push_back(r);
    }
    if (ui.SpeakFaceTable.size() == 1) {
        UI_FaceRecord f;
        f.FaceKey = u"/1";
        f.SpriteWidth = f.SpriteHeight = 20;
        f.FrameCount = 2;
        ui.SpeakFaceTable.push_back(f);
        f.FaceKey = u"";
        ui.SpeakFaceTable.push_back(f);
    }

    UI_clsToolTip tip;
    tip.Create(TextureRef(), 0, 0, nullptr);
    tip.Settext(u"");
    tip.Setwidth(static_cast<float>(data[0] % 64));
    tip.Settext(text);
    tip.SetLeft(5);
    tip.Render();
    std::u16string copy = text;
    std::vector<int32_t> res;
    int32_t w = 0, h = 0;
    UI_clsToolTip composed;
    composed.Create(TextureRef(), 0, 0, nullptr);
    composed.Setwidth(static_cast<float>(10 + data[0]));
    composed.Text2Texture(copy, &w, &h, res);
    composed.Render();

    UI_clsSpeak bubble;
    bubble.CreateEx(nullptr, nullptr, 1);
    bubble.SetOriginalWidth(static_cast<int16_t>(data[0] % 80));
    bubble.Setcolor(0xFFFFFFFFu);
    bubble.Talk(text);
    clock.Advance(1000);
    bubble.Render(0);
    return 0;
}
