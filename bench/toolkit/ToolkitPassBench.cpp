// The cost of one UI pass (BeginRender, 40 labels, EndRender) at 1024 x 768 on the engine's
// device, with the skin-composed panel behind them. Text that does not change is never rendered
// again: the "renders" counter (texts rendered through the engine per pass) must stay 0.
// Goal: under 0.5 ms per pass.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/SamplePanel.h"
#include "toolkit/core/UI_modFreeType.h"

namespace {

using toolkit::test::EngineHost;
using toolkit::test::SamplePanel;

void UiPass(benchmark::State& state, bool withPanel) {
    EngineHost host(QX_INSTALL_DIR);
    if (!host.Started() || !toolkit::test::LoadSampleSkin(host.Init(), QX_INSTALL_DIR, u"dating")) {
        state.SkipWithError("the engine or the sample skin is missing");
        return;
    }
    SamplePanel panel(35);  // 5 labels of its own + 35: 40 labels
    auto& labels = panel.Labels();
    const uint64_t before = toolkit::TextRenderCount();
    for (auto _ : state) {
        host.Init().BeginRender();
        if (withPanel) {
            panel.Render();
        } else {
            for (auto& label : labels) label->Render();
        }
        host.Init().EndRender();
    }
    state.counters["labels"] = static_cast<double>(labels.size());
    state.counters["renders"] = static_cast<double>(toolkit::TextRenderCount() - before);
}

void BM_UiPass40Labels(benchmark::State& state) { UiPass(state, false); }
void BM_UiPassPanelAnd40Labels(benchmark::State& state) { UiPass(state, true); }

BENCHMARK(BM_UiPass40Labels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiPassPanelAnd40Labels)->Unit(benchmark::kMicrosecond);

}  // namespace
