// The message list on the loaded engine's device: one frame of a 300 x 200 list holding 501
// lines (only the shown rows drawn, no text rendered: "renders" counts texts rendered per frame,
// goal 0, and under 0.3 ms a frame); and adding one line with a goods link and a face (goal
// under 0.2 ms). A multi-line input box of 1000 cells: a character typed at its end (goal under
// 0.5 ms) and a paste of 2000 characters at its end (goal under 20 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/window/Clipboard.h"

#include "tests/toolkit/support/EngineHost.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"

namespace {

using namespace toolkit;
using toolkit::test::EngineHost;

std::u16string LinkLine() {
    const std::u16string s(1, char16_t(28));
    return u"获得 " + std::u16string(1, char16_t(30)) + u"1" + s + u"1001" + s + u"2" + s + u"3" + s + u"16" + s + u"6" +
           s + u"7" + s + u"8" + s + u"[紫色宝石]" + std::u16string(1, char16_t(31)) + u" 一颗/1";
}

bool Start(EngineHost& host, benchmark::State& state) {
    if (!host.Started() || !toolkit::test::LoadSampleSkin(host.Init(), QX_INSTALL_DIR, u"dating")) {
        state.SkipWithError("the engine or the sample skin is missing");
        return false;
    }
    host.Init().LoadResFromAct(std::string(QX_INSTALL_DIR) + "/data/UI/images.act");
    host.Init().LoadKeyWordRes(std::string(QX_INSTALL_DIR) + "/data/UI/faces.xml", 1);
    return true;
}

void MakeList(UI_clsTextBox& list) {
    list.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 2, 12, 3, 300, 200, 0,
                        u"宋体");
    list.SetLeft(10);
    list.SetTop(10);
    list.PictureInfoCopy();
}

void BM_MessageListFrame501Lines(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!Start(host, state)) return;
    UI_clsTextBox list;
    MakeList(list);
    list.SetMaxLine(600);
    for (int i = 0; i < 501; ++i) list.AddText(i % 3 ? u"系统：一条普通的公告 notice" : LinkLine(), 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    const uint64_t before = TextRenderCount();
    for (auto _ : state) {
        host.Init().BeginRender();
        list.Render();
        host.Init().EndRender();
    }
    state.counters["lines"] = static_cast<double>(list.MessageLines().size() - 1);
    state.counters["renders"] =
        benchmark::Counter(static_cast<double>(TextRenderCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MessageListFrame501Lines)->Unit(benchmark::kMicrosecond);

void BM_AddTextWithLinkAndFace(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!Start(host, state)) return;
    UI_clsTextBox list;
    MakeList(list);
    const std::u16string line = LinkLine();
    for (auto _ : state) list.AddText(line, 0xFFFFFFFF, 1, 0, 0, 0, kTrue);  // trimmed at 100 lines
}
BENCHMARK(BM_AddTextWithLinkAndFace)->Unit(benchmark::kMicrosecond);

// 1000 cells of letters, Chinese characters and spaces, the caret at the end.
void MakeLongMultiLine(UI_clsTextBox& box) {
    box.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 2, 12, 2, 300, 200, 0,
                       u"宋体");
    box.SetLeft(10);
    box.SetTop(10);
    box.PictureInfoCopy();
    box.setFocus(kTrue);
}

std::u16string MixedText(size_t n) {
    const std::u16string pattern = u"今晚一起打牌 play cards 好吗 ";
    std::u16string out;
    while (out.size() < n) out += pattern;
    out.resize(n);
    return out;
}

void BM_KeystrokeAtEndOf1000CellMultiLine(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!Start(host, state)) return;
    UI_clsTextBox box;
    MakeLongMultiLine(box);
    box.Settext(MixedText(1000));
    for (auto _ : state) {
        box.KeyPressChange('a');
        state.PauseTiming();
        box.KeyDownChange(8, 0);  // back to 1000 cells
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(box.Cells().size() - 1);
}
BENCHMARK(BM_KeystrokeAtEndOf1000CellMultiLine)->Unit(benchmark::kMicrosecond);

void BM_Paste2000CharsInto1000CellMultiLine(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!Start(host, state)) return;
    UI_clsTextBox box;
    MakeLongMultiLine(box);
    const std::u16string start = MixedText(1000);
    platform::window::SetClipboardText(MixedText(2000));
    size_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box.Settext(start);
        state.ResumeTiming();
        box.KeyDownChange(86, 2);
        cells = box.Cells().size() - 1;
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_Paste2000CharsInto1000CellMultiLine)->Unit(benchmark::kMillisecond);

}  // namespace
