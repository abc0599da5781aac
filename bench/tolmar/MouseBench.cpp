// The game window's mouse-move pass while a rectangle is dragged over a hand of twenty cards:
// every tint cleared, the twenty cards inside the rectangle greyed, the bars' hover spots tested
// (goal under 100 microseconds a move). The card desk is a table of empty exports, so the pass's
// own work is what is measured. Then one frame of the table in play on the sample installation,
// headless: the landlord's twenty cards with three raised, the operation bar of the own turn, the
// right seat's play on the table and the mouse-move pass of each frame (goal under 5 ms). And what
// a press names over every window of the table (goal under 20 microseconds).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"
#include "platform/window/Backend.h"

#include <string>
#include <vector>

namespace {

int16_t MouseBenchWindow(int pictures, int labels) {
    Mod_Form::CreateForm({}, 0);
    const int16_t n = Mod_Form::FormCount();
    auto& f = Mod_Form::Forms(n);
    for (int i = 0; i < pictures; ++i) f.Pictures.Grow();
    for (int i = 0; i < labels; ++i) f.Labels.Grow();
    f.DxForm().SetVisible(toolkit::kTrue);
    return n;
}

void BM_MouseMoveDuringADragOverTwentyCards(benchmark::State& state) {
    platform::window::SelectBackend(platform::window::BackendKind::Headless);
    Mod_Form::InitFormTable();
    auto& names = Mod_CreateForm::FormNames;
    names = {};
    names.GameInfo = MouseBenchWindow(16, 9);
    names.Main = MouseBenchWindow(11, 9);
    names.BottomCards = MouseBenchWindow(5, 1);
    GameExports::Table desk;
    desk.SetPlayerStone = [](int32_t, uint8_t, uint32_t, int32_t, uint8_t, int32_t) {};
    desk.GetCursorPos = [](int32_t* x, int32_t* y) {
        *x = 900;
        *y = 700;
        return 1;
    };
    desk.Card_GetCardByRect = [](const int32_t*, const int32_t*, uint8_t* list, int32_t) {
        list[0] = 20;
        for (uint8_t i = 0; i < 20; ++i) list[1 + i] = i;
        return 20;
    };
    GameExports::SetExports(desk);
    TableInfo& t = TableRecords::MyTableInfo;
    t = TableInfo{};
    t.TableState = TableStateLandlordKnown;
    t.Players[0].CardCount = 20;
    for (int i = 0; i < 20; ++i) t.Players[0].Cards[static_cast<size_t>(i)].CardId = 1000 + i;
    Mod_EngineOper::ScaleX = Mod_EngineOper::ScaleY = 1;
    Mod_EngineOper::UIMouseDown = true;
    Mod_EngineOper::bCardDrag = true;
    Mod_EngineOper::DragStartX = 200;
    Mod_EngineOper::DragStartY = 560;
    float x = 300;
    for (auto _ : state) {
        frmMain::MouseMove(1, 0, x, 650.5f);
        x = x < 900 ? x + 1 : 300;
        benchmark::DoNotOptimize(Mod_EngineOper::UIMouseX);
    }
    Mod_EngineOper::bCardDrag = false;
    Mod_EngineOper::UIMouseDown = false;
    GameExports::ResetExports();
}
BENCHMARK(BM_MouseMoveDuringADragOverTwentyCards);

void PlayMessage(int16_t b, int16_t s, std::vector<int> fields) {
    std::vector<std::u16string> f;
    for (int v : fields) f.push_back(platform::text::CStr(int64_t{v}));
    frmMain::MsgRecv_ReceiveMessage(b, s, 1, f);
}

// The game client started headless on the sample installation with its gold-room table built.
bool StartGoldTable(benchmark::State& state) {
    GameExports::ResetExports();
    if (!qxbench::StartGoldTable()) {
        state.SkipWithError("the table was not built");
        return false;
    }
    return true;
}

void BM_FrameInPlay(benchmark::State& state) {
    platform::sys::TestClock clock(100000);  // the frame budget's wait moves the test clock
    if (!StartGoldTable(state)) return;
    Mod_EngineOper::SetDeskLayout();
    PlayMessage(1, 11, {15});
    const char16_t* names[] = {u"player1", u"east", u"west"};
    for (int seat = 0; seat < 3; ++seat)
        frmMain::MsgRecv_ReceiveMessage(1, 6, 1, {platform::text::CStr(int64_t{42 + seat}), platform::text::CStr(int64_t{seat}),
                                                  names[seat], u"7", u"100", u"0", u"1500", u"1"});
    PlayMessage(1, 4, {5, 2});
    PlayMessage(1, 7, {0});
    for (int seat : {1, 2}) {
        std::vector<int> hidden = {seat, 17};
        hidden.resize(2 + 34, 0);
        PlayMessage(8, 1, hidden);
    }
    std::vector<int> own = {0, 17};
    for (int i = 0; i < 17; ++i) {
        own.push_back(1 << (i % 4));
        own.push_back(3 + i % 13);
    }
    PlayMessage(8, 1, own);
    clock.Advance(6000);
    for (int i = 0; i < 5; ++i) Mod_EngineOper::GameFrame();
    PlayMessage(8, 4, {0, 1, 3, 4, 3, 8, 15, 8, 14, 4, 11});
    // The bottom cards go to their small window after two seconds.
    for (int i = 0; i < 4; ++i) {
        clock.Advance(1000);
        Mod_EngineOper::GameFrame();
    }
    PlayMessage(8, 5, {1, 1, 20, 15});
    PlayMessage(8, 6, {1, 5, 5, 49, 0, 8, 5, 2, 8, 2, 7, 2, 6, 2, 5, 2, 4});
    PlayMessage(8, 5, {0, 2, 20, 15});
    TableInfo& t = TableRecords::MyTableInfo;
    for (int i : {2, 3, 4}) t.Players[0].Cards[static_cast<size_t>(i)].IsUp = -1;
    const uint8_t raised[] = {3, 2, 3, 4};
    if (GameExports::Exports().Card_PutUpCard) GameExports::Exports().Card_PutUpCard(0, raised, 0);
    for (int i = 0; i < 20; ++i) {
        clock.Advance(100);
        Mod_EngineOper::GameFrame();
    }
    const int16_t bar = Mod_CreateForm::FormNames.Operate;
    const bool barShown = bar > 0 && Mod_Form::Forms(bar).DxForm().Visible() != 0;
    float x = 300;
    for (auto _ : state) {
        frmMain::MouseMove(0, 0, x, 400.5f);
        x = x < 900 ? x + 1 : 300;
        Mod_EngineOper::GameFrame();
    }
    state.counters["ownCards"] = t.Players[0].CardCount;
    state.counters["barShown"] = barShown ? 1 : 0;
    Mod_Game::ReleaseObjects();
    frmMain::Unload();
    mod_QuillonEx::EndEngine();
}
BENCHMARK(BM_FrameInPlay)->Unit(benchmark::kMillisecond);

// What a press names, over every window of the gold-room table shown (the lazily built ones too):
// a point over the bare table walks every window's controls front to back (goal under 20 us).
void BM_TheSelectOverAllWindows(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!StartGoldTable(state)) return;
    for (void (*create)() : {Mod_CreateForm::Create_History, Mod_CreateForm::Create_Sort, Mod_CreateForm::Create_Setting,
                             Mod_CreateForm::Create_LastRound, Mod_CreateForm::Create_SmokeShop, Mod_CreateForm::Create_Exchange})
        create();
    for (int16_t f : Mod_Form::FormOrder()) Mod_Form::Forms(f).DxForm().SetVisible(toolkit::kTrue);
    for (auto _ : state) benchmark::DoNotOptimize(Mod_Function::TheSelect(700.0f, 600.0f));
    state.counters["windows"] = static_cast<double>(Mod_Form::FormOrder().size());
    qxbench::EndTable();
}
BENCHMARK(BM_TheSelectOverAllWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
