// The shared tip and the message panel on the loaded engine's device: a hover frame of a
// 10-line goods tip, laid out again every frame as the hover handler makes it (goal under
// 1 ms; "renders" counts texts rendered per frame, 0 once its runs have been measured), and a
// frame of a message panel three pages tall, scrolled across a page boundary ("renders" as
// above, goal 0; under 0.2 ms a frame).
#include <benchmark/benchmark.h>

#include <string>

#include "tests/toolkit/support/EngineHost.h"
#include "toolkit/controls/UI_clsCmdFormat.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_modFreeType.h"

namespace {

using namespace toolkit;
using toolkit::test::EngineHost;

bool StartTipPanel(EngineHost& host, benchmark::State& state) {
    if (!host.Started() || !toolkit::test::LoadSampleSkin(host.Init(), QX_INSTALL_DIR, u"dating")) {
        state.SkipWithError("the engine or the sample skin is missing");
        return false;
    }
    return true;
}

std::u16string GoodsTip() {
    std::u16string t = u"<c:255,255,215,0>紫色宝石</c><n>";
    for (int i = 0; i < 8; ++i) t += u"<c:255,160,200,255>属性</c>：攻击力 +" + std::u16string(1, u'1' + i) + u"0<n>";
    return t + u"<s:9>说明：一颗闪亮的宝石，可以镶嵌在装备上。</s>";
}

void BM_GoodsTipHoverFrame(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!StartTipPanel(host, state)) return;
    UI_clsToolTip tip;
    tip.Create(TextureRef(), 0, 0, nullptr);
    tip.SetFillColor(0xFF000000u);
    tip.SetTransparency(200);
    tip.SetFrameColor(0xC8E5BD26u);
    tip.SetFontName(u"宋体");
    tip.SetfontSize(10);
    const std::u16string text = GoodsTip();
    tip.Settext(text);
    const uint64_t before = TextRenderCount();
    for (auto _ : state) {
        tip.Settext(u"");
        tip.Setwidth(255);
        tip.Settext(text);
        tip.SetLeft(300);
        tip.SetTop(200);
        host.Init().BeginRender();
        tip.Render();
        host.Init().EndRender();
    }
    state.counters["lines"] = tip.LineCount();
    state.counters["renders"] =
        benchmark::Counter(static_cast<double>(TextRenderCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GoodsTipHoverFrame)->Unit(benchmark::kMicrosecond);

void BM_PanelFrame3Pages(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!StartTipPanel(host, state)) return;
    UI_clsCmdFormat panel;
    panel.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot");
    panel.SetLeft(100);
    panel.SetTop(100);
    panel.Setheight(220);
    panel.Setwidth(300);
    std::u16string text = u"<body font=宋体;size=10;color=(255,255,255,255)>";
    for (int i = 0; i < 180; ++i) text += u"<color=(255,0,255,0)>第" + std::u16string(1, u'0' + i % 10) + u"条：</color>登录大厅即视为签到<en>";
    panel.CmdFormat(text + u"</body>");
    panel.Render();
    panel.Bar().SetValue(static_cast<int16_t>(1000 / panel.ScrollGap()));
    const uint64_t before = TextRenderCount();
    for (auto _ : state) {
        host.Init().BeginRender();
        panel.Render();
        host.Init().EndRender();
    }
    state.counters["pages"] = static_cast<double>(panel.Pages().size() - 1);
    state.counters["renders"] =
        benchmark::Counter(static_cast<double>(TextRenderCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PanelFrame3Pages)->Unit(benchmark::kMicrosecond);

}  // namespace
