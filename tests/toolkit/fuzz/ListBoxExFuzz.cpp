// Lines of a grouped list come from the program, often with texts of other players inside: the
// list takes arbitrary markup (colour and link tags, broken, nested, unclosed, empty stretches,
// group toggles and data links) through AddItem and InsertItem under parent keys, and then
// renders, toggles, hides, shows, deletes and clears. The first byte picks the style and the
// width; byte 0x7F ends a line; every other byte picks one character or a short piece.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/toolkit/fuzz/FuzzToolkit.h"
#include "toolkit/controls/UI_clsListBoxEx.h"
#include "toolkit/core/UI_SharedState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toolkit;
    fuzz::EnsureToolkitWithGlyphs();
    if (size == 0 || size > 1024) return 0;
    static const char16_t* const pieces[] = {
        u"<c:", u"<l:", u"</c>", u"</l>", u">", u",", u";", u"255", u"0", u"-3", u"70000", u"1;Expande;",
        u"97;Expande;", u"98;", u"99;", u"42;", u"k0", u"k1", u"a", u" ", u"\u9e70", u"\uff0d ", u"\r", u"\n",
        u"<", u"c", u"l", u"/", u"i", u"0;"};
    constexpr size_t n = sizeof(pieces) / sizeof(pieces[0]);
    std::vector<std::u16string> lines(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0x7F) {
            if (lines.size() < 12) lines.emplace_back();
            continue;
        }
        lines.back() += pieces[data[i] % n];
    }
    const int16_t style = static_cast<int16_t>(data[0] % 4);
    UI_clsListBoxEx lb;
    lb.CreateFromSkin(u"", u"", u"", u"", u"");
    lb.Setwidth(20 + data[0] % 120);
    lb.Setheight(40);
    lb.SetStyle(style);
    lb.SetIsRimFont(static_cast<int16_t>(-(data[0] >> 7)));
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
        const std::u16string parent = i % 3 == 1 ? u"k0" : (i % 3 == 2 ? u"k1" : u"");
        if (i % 4 == 3)
            lb.InsertItem(lines[i], key, parent, static_cast<int16_t>(i % 2 ? 8 : 0), 0, parent,
                          static_cast<int16_t>(-(static_cast<int>(i) & 1)));
        else
            lb.AddItem(lines[i], parent, key, static_cast<int16_t>(i % 2 ? 8 : 0), 0);
    }
    for (int y = 0; y < 60; y += 7) {
        (void)lb.Render(4 + y, y, y % 2 ? kFalse : kTrue, y % 2 ? kTrue : kFalse, kFalse);
        (void)lb.CheckRect(static_cast<int16_t>(4 + y), static_cast<int16_t>(y));
    }
    lb.ShrinkAllItem();
    lb.HideItem(u"k1");
    lb.ExpandedAllItem();
    lb.SetLink(u"k0", u"42;", u"new", u"97;Expande;k0;1");
    lb.ShowAllItem();
    lb.DeleteItem(u"k0");
    lb.SetItemColor(u"k2", 0xFF00FF00u);
    (void)lb.Render(20, 20, kTrue, kFalse, kTrue);
    lb.Clear();
    (void)lb.Render(20, 20, kTrue, kFalse, kFalse);
    (void)lb.CheckRect(20, 20);
    return 0;
}
