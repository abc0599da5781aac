// Message texts come from other players: a message list and the two input boxes take arbitrary
// texts made of characters that include the link controls (28-31), face codes (one face key the
// beginning of another, a face taller than a row, one wider than the list) and line breaks.
// The first byte picks the list's width; every other byte picks one character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "tests/toolkit/fuzz/FuzzToolkit.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_SharedState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toolkit;
    fuzz::EnsureToolkitWithGlyphs();
    if (size == 0 || size > 2048) return 0;
    static const char16_t alphabet[] = {28, 29, 30, 31, u'/', u'1', u'2', u'a', u' ', u'\u9e70', u'\r', u'\n',
                                        u'w', u'0', u'&', u'H', u'-', u'9', u'x', 0};
    constexpr size_t n = sizeof(alphabet) / sizeof(alphabet[0]);
    std::u16string text;
    for (size_t i = 1; i < size; ++i) text += alphabet[data[i] % n];
    const int32_t width = 10 + data[0];

    platform::sys::TestClock clock(1000);
    platform::gfx::ITexture* none = nullptr;
    UI_clsTextBox list;
    list.Create("", "", "", "", 0, 10, 3, static_cast<int16_t>(width), 60, 0, "", u"\u5b8b\u4f53");
    list.SetMaxLine(3);
    list.LoadSpriteTexture(u"/1", TextureRef(none), 12, 12, 48, 12, 4, 50, 0);
    list.LoadSpriteTexture(u"/12", TextureRef(none), 16, 41, 64, 41, 4, 50, 0);
    list.LoadSpriteTexture(u"/w", TextureRef(none), 400, 14, 400, 14, 1, 50, 0);
    list.LoadSpriteTexture(u"", TextureRef(none), 8, 8, 8, 8, 1, 50, 0);
    for (int k = 0; k < 3; ++k) {
        list.AddText(text, 0xFFFFFFFFu, static_cast<int16_t>(k * 50), 0, 0, 0, static_cast<int16_t>(-(k & 1)));
        list.Render();
        clock.Advance(25);
    }
    list.FilterShow({1}, 0);
    list.Setwidth(static_cast<float>(width + 7));
    list.Setheight(30);
    list.SetLeft(5);
    list.ShowLast();
    list.Render();

    for (int16_t style : {1, 2}) {
        UI_clsTextBox box;
        box.Create("", "", "", "", 0, 10, style, static_cast<int16_t>(width), 30, 0, "", u"\u5b8b\u4f53");
        box.LoadSpriteTexture(u"/1", TextureRef(none), 12, 12, 48, 12, 4, 50, 0);
        box.LoadSpriteTexture(u"/12", TextureRef(none), 16, 41, 64, 41, 4, 50, 0);
        box.Settext(text);
        box.setFocus(kTrue);
        box.SetSelStart(static_cast<int32_t>(data[0] % 7));
        box.SetSelLength(static_cast<int32_t>(size % 11) - 5);
        box.Render();
        (void)box.text();
    }
    return 0;
}
