// One engine frame (QL_BeginRender + QL_EndRender) at 1024x768 on a headless window with the card
// table of the game client: 54 cards on three seats (the own hand of 17 face cards, two piles of
// 17 backs, three bottom cards) after the deal, and a frame in the middle of the deal (the pile,
// cards in flight, the growing piles). The empty frame of the same engine runs beside them as the
// reference: the table's own cost is the difference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/exports/QuillonExports.h"
#include "platform/system/Clock.h"
#include "platform/window/Backend.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace {

namespace win = platform::window;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

enum class Table { NONE, DEALT, DEALING };

struct EngineWithTable {
    win::HWND hwnd = 0;
    void* device = nullptr;
    platform::sys::TestClock clock{100000};

    void Frame(uint32_t ms) {
        clock.Advance(ms);
        QL_BeginRender();
        QL_EndRender();
    }

    explicit EngineWithTable(Table table) {
        win::SelectBackend(win::BackendKind::Headless);
        win::CreateParams cp;
        cp.width = kWidth;
        cp.height = kHeight;
        cp.style.remote = false;
        hwnd = win::CreateWindow(cp);
        win::ShowWindow(hwnd, win::SW_SHOW);
        const std::string install = QX_INSTALL_DIR;
        device = QL_BeginInitializeEx(hwnd, 1, kWidth, kHeight, (install + "/").c_str());
        if (!device) return;
        for (const char* pack : {"base.pdp", "base.vnp", "cards.pdp", "cards.vnp"})
            QL_AddSource2FilePath((install + "/data/" + pack).c_str(), 0, 0, 0, 0);
        QL_EndInitialize();
        if (table == Table::NONE) return;
        QL_Card_SetDeskType(1);
        const float anchors[3][2] = {{560, 660}, {940, 296}, {84, 296}};
        const float shows[3][2] = {{480, 480}, {660, 370}, {320, 370}};
        for (int32_t seat = 0; seat < 3; ++seat) {
            QL_Card_CreateDeskSeat(seat);
            QL_Card_SetDeskSeatPos(seat, anchors[seat]);
            QL_Card_SetDeskSeatHoldCardStyle(seat, seat == 0 ? 1 : 3, seat == 0 ? -1 : 0);
            QL_Card_SetDeskSeatShowPos(seat, shows[seat], 10);
        }
        const float desk[2] = {512, 170};
        QL_Card_SetDeskShowPos(desk);
        uint8_t own[35] = {17}, pile[35] = {17};
        for (int i = 0; i < 17; ++i) {
            own[1 + 2 * i] = static_cast<uint8_t>(1 << (i % 4));
            own[2 + 2 * i] = static_cast<uint8_t>(3 + i % 13);
        }
        QL_Card_SetDeskSeatCard(0, own);
        QL_Card_SetDeskSeatCard(1, pile);
        QL_Card_SetDeskSeatCard(2, pile);
        QL_Card_BeginDealCard(17, 54, 5000);
        const uint32_t until = table == Table::DEALT ? 6000 : 2500;
        for (uint32_t t = 0; t < until; t += 25) Frame(25);
    }
    ~EngineWithTable() {
        QL_EndEngine();
        if (hwnd) win::DestroyWindow(hwnd);
    }
};

void RunFrames(benchmark::State& state, Table table) {
    EngineWithTable engine(table);
    if (!engine.device) {
        state.SkipWithError("the engine did not start (sample installation missing?)");
        return;
    }
    for (auto _ : state) engine.Frame(0);
    state.counters["status"] = QL_Card_GetGameStatus();
}

void BM_EmptyEngineFrame(benchmark::State& state) { RunFrames(state, Table::NONE); }
void BM_DealtTableFrame(benchmark::State& state) { RunFrames(state, Table::DEALT); }
void BM_DealingTableFrame(benchmark::State& state) { RunFrames(state, Table::DEALING); }

BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DealtTableFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DealingTableFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
