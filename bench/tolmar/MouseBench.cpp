// The game window's mouse-move pass while a rectangle is dragged over a hand of twenty cards:
// every tint cleared, the twenty cards inside the rectangle greyed, the bars' hover spots tested
// (goal under 100 microseconds a move). The card desk is a table of empty exports, so the pass's
// own work is what is measured.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/TableRecords.h"
#include "hall/common/Mod_Form.h"
#include "platform/window/Backend.h"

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

}  // namespace
