// Notice texts in the panel's block markup: arbitrary texts over an alphabet of the markup's
// tag pieces are read, laid out in a narrow panel, drawn across pages and hit-tested. The first
// byte picks the text width; every other byte picks one piece.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/Clock.h"
#include "tests/toolkit/fuzz/FuzzToolkit.h"
#include "toolkit/controls/UI_clsCmdFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toolkit;
    fuzz::EnsureToolkitWithGlyphs();
    if (size == 0 || size > 1024) return 0;
    static const char16_t* const pieces[] = {
        u"<", u">", u"</", u"body", u"title", u"p", u"</body>", u"<body font=\u5b8b\u4f53;size=10>", u"color=",
        u"(255,1,2,3)", u"(1,2)", u"size=", u"0", u"9", u"120", u"a=", u"<a=k>", u"</a>", u"<empty;width=50;type=1>",
        u"</empty>", u"<img=p;width=40;height=500;id=k>", u"</img>", u"<en>", u";", u"id=", u"\u6211", u"x", u" ",
        u"\r\n", u"-5", u"font=", u"<size=", u"</size>", u"<color=(", u")>", u"</color>", u"</title>", u"</p>",
    };
    constexpr size_t n = sizeof(pieces) / sizeof(pieces[0]);
    std::u16string text;
    for (size_t i = 1; i < size; ++i) text += pieces[data[i] % n];

    platform::sys::TestClock clock(1000);
    UI_clsCmdFormat panel;
    panel.CreateEx(nullptr, nullptr, nullptr, nullptr);
    panel.Setwidth(1 + data[0]);
    panel.Setheight(60);
    panel.CmdFormat(text);
    panel.Render();
    panel.Bar().SetValue(panel.Bar().Max());
    clock.Advance(1000);
    panel.Render();
    for (float y : {0.f, 10.f, 30.f, 59.f}) panel.check_Area(5, y, 1);
    panel.SetCaption(1, u"x");
    (void)panel.Explain(text);
    panel.ShowMessEx(u"<title id=1></title>" + text, u"1");
    return 0;
}
