// The list controls on the loaded engine's device. A grouped list of 2000 lines scrolled by one
// line per frame (goal: under 0.5 ms a frame); a tree of 1000 nodes added and drawn once (goal:
// under 50 ms) and its later frames (goal: under 0.3 ms a frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "tests/toolkit/support/EngineHost.h"
#include "toolkit/controls/UI_clsListBoxEx.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTreeView.h"
#include "toolkit/core/UI_SharedState.h"

namespace {

using namespace toolkit;
using toolkit::test::EngineHost;

// Times a grouped list and a tree, both filled with generated rows whose keys and captions come
// from Numbered. Parents are added before the children that name them by key. The list is filled
// once and then scrolled through the shared wheel state that it reads while rendering. The tree is
// measured twice: once with building and first drawing inside the loop, and once with both done
// beforehand, so that only polling and redrawing are timed.
std::u16string Numbered(const char16_t* head, int i) {
    std::u16string s = head;
    for (char c : std::to_string(i)) s += static_cast<char16_t>(c);
    return s;
}

// The skin is loaded only if the engine has started. On false the run is already marked as
// skipped, and the caller must return before its timed loop.
bool StartWithSkin(EngineHost& host, benchmark::State& state) {
    if (host.Started() && toolkit::test::LoadSampleSkin(host.Init(), QX_INSTALL_DIR, u"dating")) return true;
    state.SkipWithError("the engine or the sample skin is missing");
    return false;
}

// 100 roots of 9 nodes each, rows of 20 px in a 220 x 400 view; the first root open.
void FillTree(UI_clsTreeView& tree) {
    tree.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot");
    tree.Setwidth(220);
    tree.Setheight(400);
    tree.SetiRow_Height(20);
    for (int r = 0; r < 100; ++r) {
        std::u16string root = Numbered(u"牌友分组 ", r);
        tree.Add_Node(u"", Numbered(u"r", r), root, -1, 0);
        for (int c = 0; c < 9; ++c) {
            std::u16string text = Numbered(u"牌友 ", r * 10 + c);
            // Keys are r * 10 + c with c from 0 to 8, so they never collide: root 3 owns n30 to
            // n38, and n39 stays unused. With the roots this makes 100 + 900 nodes.
            tree.Add_Node(Numbered(u"r", r), Numbered(u"n", r * 10 + c), text, -1, 0);
        }
    }
    tree.Node_OpenClose(u"r0", kTrue);
}

void BM_GroupedListScrollALinePerFrame(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!StartWithSkin(host, state)) return;
    UI_clsListBoxEx list;
    list.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot");
    list.SetLeft(100);
    list.SetTop(100);
    list.Setwidth(300);
    list.Setheight(400);
    list.SetStyle(3);
    // Twenty groups of one heading and 99 entries give the 2000 lines. Entry keys step by 100 per
    // group, so group 19 ends at c1998 and no key repeats.
    for (int g = 0; g < 20; ++g) {
        const std::u16string group = Numbered(u"g", g);
        list.AddItem(Numbered(u"分组 ", g), u"", group);
        for (int i = 0; i < 99; ++i)
            list.AddItem(Numbered(u"<c:255,255,220,120>好友</c> <l:42;chat>聊天</l> ", g * 100 + i), group,
                         Numbered(u"c", g * 100 + i));
    }
    // One wheel notch a frame, of one line's height, with the pointer over the list.
    UI_clsScrollBar& bar = list.ScrollBar();
    // The wheel value is counted in clicks, so the line height is divided by the change per click,
    // rounding down: a height of 20 and a change of 5 would give 4. The lower bound of 1 prevents
    // a division by zero.
    bar.SetWheelValue(static_cast<int16_t>(list.ItemHeight() / std::max<int16_t>(bar.ChangePerClick(), 1)));
    bar.SetValue(0);
    auto& ui = UI();
    for (auto _ : state) {
        // Starts again from the top once the end is reached, so that every frame still has
        // somewhere to scroll.
        if (bar.Value() >= bar.Max()) bar.SetValue(0);
        // Set again for every frame, so the notch is there whatever the previous frame did to the
        // shared state.
        ui.WheelY = 1;
        ui.WheelTowardsUser = kTrue;
        host.Init().BeginRender();
        benchmark::DoNotOptimize(list.Render(150, 300, kFalse, kFalse, kFalse));
        host.Init().EndRender();
    }
    state.counters["runs"] = static_cast<double>(list.TextBlock().size() - 1);
}
BENCHMARK(BM_GroupedListScrollALinePerFrame)->Unit(benchmark::kMicrosecond);

void BM_TreeThousandNodesFirstFrame(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!StartWithSkin(host, state)) return;
    for (auto _ : state) {
        // Created inside the loop, so each iteration starts with an empty tree and its
        // construction, filling and destruction are timed along with the frame.
        UI_clsTreeView tree;
        FillTree(tree);
        host.Init().BeginRender();
        tree.Render();
        host.Init().EndRender();
    }
}
BENCHMARK(BM_TreeThousandNodesFirstFrame)->Unit(benchmark::kMillisecond);

void BM_TreeThousandNodesLaterFrames(benchmark::State& state) {
    EngineHost host(QX_INSTALL_DIR);
    if (!StartWithSkin(host, state)) return;
    UI_clsTreeView tree;
    FillTree(tree);
    // One frame is drawn untimed, which keeps the cost of the first drawing out of the loop.
    host.Init().BeginRender();
    tree.Render();
    host.Init().EndRender();
    int16_t moved = 0;
    int y = 0;
    for (auto _ : state) {
        // As 7 and 400 share no factor, the pointer visits every y from 0 to 399 once in 400
        // frames: 7, 14, up to 399, then 6. It stays on a 20-pixel row for two or three frames
        // before moving to the next.
        y = (y + 7) % 400;
        host.Init().BeginRender();
        benchmark::DoNotOptimize(tree.MouseIn(50, static_cast<float>(y), kFalse, kFalse, moved));
        tree.Render();
        host.Init().EndRender();
    }
}
BENCHMARK(BM_TreeThousandNodesLaterFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
