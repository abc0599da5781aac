// List and slot controls on the loaded engine's device:
//  - a 10 000-row list scrolled one row a frame, each frame polled and drawn ("built" counts
//    row images made per frame; at most about three). Goal: under 0.3 ms a frame.
//  - 60 item slots (pictures with a caption, a few flashing, cooling or counting) drawn and
//    polled with a moving pointer. Goal: under 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/support/EngineHost.h"
#include "toolkit/controls/UI_clsListBox.h"
#include "toolkit/controls/UI_clsPicture.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_SharedState.h"

namespace {

using namespace toolkit;
using toolkit::test::EngineHost;

// Times two kinds of item control, a long scrolled list and a grid of picture slots, each on an
// engine of its own. Start checks the engine, loads the skin and then the image table, and must
// succeed before a control is created or the table is read; when it returns false the benchmark
// has to return at once. Each benchmark builds its controls untimed and then runs whole frames
// between BeginRender and EndRender. The list benchmark works out the row images built by
// comparing the visible rows before and after drawing.
bool Start(EngineHost& host, benchmark::State& state) {
    if (!host.Started() || !toolkit::test::LoadSampleSkin(host.Init(), QX_INSTALL_DIR, u"dating")) {
        state.SkipWithError("the engine or the sample skin is missing");
        return false;
    }
    host.Init().LoadResFromAct(std::string(QX_INSTALL_DIR) + "/data/UI/images.act");
    return true;
}

void BM_ListScrolledARowAFrame(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!Start(host, state)) return;
    UI_clsListBox list;
    list.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 300, 400, u"", u"", u"", 0);
    list.SetLeft(100);
    list.SetTop(100);
    list.SetColumn(1, 80, 0);
    list.SetColumn(2, 60, 0);
    // Rows are counted from 1, the index AddColumnText is given. The casts to int16_t cap this
    // loop at 32767 rows.
    for (int i = 1; i <= 10000; ++i) {
        const std::string digits = std::to_string(i);
        const std::u16string n(digits.begin(), digits.end());
        list.add(u"玩家" + n, 0, n, 0xFF000000u);
        list.AddColumnText(static_cast<int16_t>(i), 1, n, 0);
        list.AddColumnText(static_cast<int16_t>(i), 2, u"100", 0);
    }
    // The view filled once before timing.
    for (int f = 0; f < 12; ++f) {
        host.Init().BeginRender();
        list.MouseIn(0, 0, 0, 0, 0);
        list.Render();
        host.Init().EndRender();
    }
    // Counts the visible rows that have no image texture yet. Rows are offset from FirstCurCount,
    // so with a first count of 40, r = 1 asks for row 41.
    auto missing = [&] {
        int n = 0;
        for (int16_t r = 1; r <= list.VisibleRowCount(); ++r)
            if (!list.RowImage(static_cast<int16_t>(list.FirstCurCount() + r)).Texture) ++n;
        return n;
    };
    int64_t frame = 0, built = 0, most = 0;
    const int16_t max = list.ScrollBar().Max();
    for (auto _ : state) {
        // Moves down one step a frame from 0 to max - 1, then jumps back to the top. The modulo
        // needs max to be above zero.
        list.ScrollBar().SetValue(static_cast<int16_t>(frame % max));
        host.Init().BeginRender();
        list.MouseIn(150, 200, 0, 0, 0);
        // Taken after the poll and right before Render, so the difference is what Render itself
        // filled in: 3 missing before and 1 after count as 2 built.
        const int before = missing();
        list.Render();
        const int now = before - missing();
        host.Init().EndRender();
        built += now;
        most = std::max<int64_t>(most, now);
        ++frame;
    }
    state.counters["rows"] = list.Count();
    state.counters["built"] = benchmark::Counter(static_cast<double>(built), benchmark::Counter::kAvgIterations);
    state.counters["most built"] = static_cast<double>(most);
}

void BM_SixtySlotsDrawnAndPolled(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!Start(host, state)) return;
    const TextureInfo& coin = UI().ResTable[1];
    std::vector<std::unique_ptr<UI_clsPicture>> slots;
    for (int i = 0; i < 60; ++i) {
        auto p = std::make_unique<UI_clsPicture>();
        p->LoadFromTexture(coin.Texture, coin.width, coin.height, 0, 0);
        p->Setwidth(40);
        p->Setheight(40);
        // Ten columns and six rows at a step of 44, which leaves 4 pixels between the 40-pixel
        // slots. Slot 37 lies in column 7 of row 3, at (328, 232).
        p->SetLeft(static_cast<float>(20 + 44 * (i % 10)));
        p->SetTop(static_cast<float>(100 + 44 * (i / 10)));
        p->Settext(u"x" + std::u16string(1, static_cast<char16_t>(u'1' + i % 9)));
        // Each of the three effects falls on one column, so on 6 of the 60 slots, and no slot has
        // two.
        if (i % 10 == 3) p->SetIsFlash(kTrue);
        if (i % 10 == 5) p->UseSkill(0, 60000, kTrue, 0);
        if (i % 10 == 7) p->ShowTextEx(u"+15", 600000);
        slots.push_back(std::move(p));
    }
    int64_t frame = 0;
    for (auto _ : state) {
        // The pointer moves right one pixel a frame and down one every seven frames, wrapping at
        // the grid's 440 x 264 area. Frame 450 is at (30, 164).
        const int x = 20 + static_cast<int>(frame % 440), y = 100 + static_cast<int>((frame / 7) % 264);
        host.Init().BeginRender();
        for (auto& p : slots) p->Render(kFalse);
        for (auto& p : slots) p->MouseIn(x, y, 0, 0, 0, 0);
        host.Init().EndRender();
        ++frame;
    }
    state.counters["slots"] = static_cast<double>(slots.size());
}

BENCHMARK(BM_ListScrolledARowAFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SixtySlotsDrawnAndPolled)->Unit(benchmark::kMicrosecond);

}  // namespace
