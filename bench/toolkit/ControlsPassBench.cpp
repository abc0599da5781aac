// The cost of one UI pass of a skinned window with 30 controls at 1024 x 768 on the engine's
// device: the window panel, 10 buttons, 5 scroll bars, 5 progress bars with a percentage,
// 5 labels, 3 animations and 2 notice panels, each drawn and polled with a pointer that moves
// over them every pass. "renders" counts texts rendered through the engine per pass (only the
// progress texts whose value changed). Goal: under 1 ms per pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tests/toolkit/support/EngineHost.h"
#include "toolkit/controls/UI_clsAnimation.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/controls/UI_clsForm.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsLouver.h"
#include "toolkit/controls/UI_clsProgressBar.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace {

using namespace toolkit;
using toolkit::test::EngineHost;

// Builds a skin window with its child controls and times drawing and polling them together. The
// constructor places all controls at fixed positions, and Pass runs one frame over them, feeding
// each scroll bar's value into the progress bar of the same index. The benchmark starts the
// engine, builds one Window, runs one untimed pass, then moves a scripted pointer over it. Every
// pass must sit between BeginRender and EndRender. The text render counter is global to the
// toolkit, so only its difference over the timed loop is reported.
struct Window {
    UI_clsForm form;
    // The controls are held by pointer, so their addresses stay the same while the vectors grow.
    std::vector<std::unique_ptr<UI_clsButton>> buttons;
    std::vector<std::unique_ptr<UI_clsScrollBar>> bars;
    std::vector<std::unique_ptr<UI_clsProgressBar>> progress;
    std::vector<std::unique_ptr<UI_clsLabel>> labels;
    std::vector<std::unique_ptr<UI_clsAnimation>> animations;
    std::vector<std::unique_ptr<UI_clsLouver>> notices;

    explicit Window(EngineHost& host) {
        form.CreateFromSkin(u"dating", u"Frame", 600, 460);
        form.SetLeft(100);
        form.SetTop(100);
        for (int i = 0; i < 10; ++i) {
            auto b = std::make_unique<UI_clsButton>();
            b->CreateFromSkin(u"dating", u"Button");
            b->SetVisible(kTrue);
            // Lefts run from 120 to 615 in steps of 55, all at top 500, which puts the row under
            // the benchmark's pointer line at y = 505.
            b->SetLeft(120.0f + 55.0f * static_cast<float>(i));
            b->SetTop(500);
            b->Setcaption(u"按钮");
            buttons.push_back(std::move(b));
        }
        for (int i = 0; i < 5; ++i) {
            auto s = std::make_unique<UI_clsScrollBar>();
            s->CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 0);
            // The bars stand side by side from right to left, at 660, 646, 632, 618 and 604. Index
            // 0 is the rightmost, and it is the one the benchmark presses.
            s->SetLeft(660 - 14 * i);
            s->SetTop(120);
            s->Setheight(300);
            s->SetMax(100);
            s->SetValue(static_cast<int16_t>(20 * i));
            bars.push_back(std::move(s));
        }
        for (int i = 0; i < 5; ++i) {
            auto p = std::make_unique<UI_clsProgressBar>();
            p->Create();
            p->SetLeft(300);
            p->SetTop(140.0f + 30.0f * static_cast<float>(i));
            p->Setwidth(200);
            p->Setheight(12);
            p->SetTextType(1);
            // These starting values of 0 to 40 last for one pass only: Pass then overwrites them
            // with the bars' 0, 20, 40, 60 and 80.
            p->SetValue(10.0 * i);
            progress.push_back(std::move(p));
        }
        for (int i = 0; i < 5; ++i) {
            auto l = std::make_unique<UI_clsLabel>();
            l->Create();
            l->SetLeft(130);
            l->SetTop(140.0f + 24.0f * static_cast<float>(i));
            l->Setwidth(150);
            l->SetfontSize(12);
            l->Setcaption(u"<c:255,255,220,120>金币</c> 1200 Gold");
            labels.push_back(std::move(l));
        }
        // One strip of 256 x 32 pixels at 32 bits, which holds the eight 32 x 32 frames named in
        // CreateSpriteEx below.
        FIBITMAP* sheet = FreeImage_Allocate(8 * 32, 32, 32);
        int32_t w = 0, h = 0;
        TextureRef texture = host.Init().Handle2Texture(sheet, &w, &h);
        // The bitmap still belongs to this code after the texture is made, so it is released here.
        // The three animations share the one texture.
        FreeImage_Unload(sheet);
        for (int i = 0; i < 3; ++i) {
            auto a = std::make_unique<UI_clsAnimation>();
            a->CreateSpriteEx(texture, 32, 32, 256, 32, 8, 50, 0, 0);
            a->SetLeft(130.0f + 40.0f * static_cast<float>(i));
            a->SetTop(300);
            a->SetIsLoop(kTrue);
            a->StartAnimation(0);
            animations.push_back(std::move(a));
        }
        for (int i = 0; i < 2; ++i) {
            auto n = std::make_unique<UI_clsLouver>();
            n->Create(130, 360 + 40 * i, 300, 24, kTrue);
            n->SetfontSize(12);
            n->Srcoll(1);
            n->SetIsLoop(kTrue);
            n->OpenLouver(u"系统公告：今晚八点锦标赛开始，报名从速。");
            notices.push_back(std::move(n));
        }
    }

    // The form itself is left out: 10 + 5 + 5 + 5 + 3 + 2 gives 30.
    size_t Count() const {
        return buttons.size() + bars.size() + progress.size() + labels.size() + animations.size() + notices.size();
    }

    // Draws everything first, the form before its children so that they land on top of it, and
    // polls afterwards. A change caused by the pointer therefore shows in the next pass. Labels,
    // notices and progress bars are only drawn, and the form is polled last.
    void Pass(float x, float y, int16_t down) {
        form.Render();
        for (auto& l : labels) l->Render();
        for (auto& n : notices) n->Render();
        for (auto& a : animations) a->Render();
        for (auto& p : progress) p->Render();
        for (auto& s : bars) s->Render();
        for (auto& b : buttons) b->Render();
        for (auto& b : buttons) b->MouseIn(x, y, 0, down, 0);
        for (auto& s : bars) s->MouseIn(static_cast<int32_t>(x), static_cast<int32_t>(y), 0, down);
        for (auto& a : animations) a->MouseIn(static_cast<int32_t>(x), static_cast<int32_t>(y), 0, down, 0);
        // Runs after the bars are polled, so it picks up a value that this pass's press has
        // changed. It indexes bars by progress, so there must be at least as many bars as progress
        // bars; both have five here.
        for (size_t i = 0; i < progress.size(); ++i) progress[i]->SetValue(bars[i]->Value());
        form.MouseIn(x, y, 0, down, 0);
    }
};

void BM_UiPassWindow30Controls(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!host.Started() || !toolkit::test::LoadSampleSkin(host.Init(), QX_INSTALL_DIR, u"dating")) {
        state.SkipWithError("the engine or the sample skin is missing");
        return;
    }
    // Declared after the host, so the controls are destroyed before the engine host is.
    Window window(host);
    host.Init().BeginRender();
    window.Pass(0, 0, 0);  // the pending panel bitmap becomes its texture
    host.Init().EndRender();
    // Taken after the untimed pass, so the texts first rendered there are not counted.
    const uint64_t before = toolkit::TextRenderCount();
    int64_t pass = 0;
    for (auto _ : state) {
        // The pointer sweeps across the buttons and holds the first bar's down button now and then.
        const float x = 120.0f + static_cast<float>(pass % 560);
        // In each 200 passes the first 20 press at (665, 415), and the other 180 hover at y = 505
        // with the button up. Bar 0 covers y from 120 to 420, so 415 lies in its lowest few
        // pixels. The sweep goes from x = 120 to 679 and then starts over; pass 20, for example,
        // hovers at (140, 505), over the first button.
        const float y = pass % 200 < 20 ? 415.0f : 505.0f;
        host.Init().BeginRender();
        window.Pass(pass % 200 < 20 ? 665.0f : x, y, pass % 200 < 20 ? kTrue : kFalse);
        host.Init().EndRender();
        ++pass;
    }
    state.counters["controls"] = static_cast<double>(window.Count());
    state.counters["renders"] =
        benchmark::Counter(static_cast<double>(toolkit::TextRenderCount() - before), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_UiPassWindow30Controls)->Unit(benchmark::kMicrosecond);

}  // namespace
