// The hall on the loaded engine with the sample installation: one hall frame (the engine's
// frame with the lobby map, the UI frame over the hall's window set, the end of the frame) at
// 1024 x 728, goal under 5 ms (also with 15 room tiles and the hover moving every frame, with
// the prize pool's twelve digits rolling, and with the lucky draw running over them), with the process's peak resident memory in the hall (goal under
// 150 MB); the hall's window set built from the sample UI description, goal under 100 ms; what a
// press hits over the whole set, goal under 20 us; and one move of a frame edge drag, under 1 ms;
// the own goods reply of 255 goods against a 1000-record items.ini, goal under 25 ms; and one
// hall frame with the bag and the shop shown, goal under 5 ms.
#include <benchmark/benchmark.h>

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hall/EventServices.h"
#include "hall/HallServices.h"
#include "hall/Mod_Events.h"
#include "hall/HallWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_FunctionSelect.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/frmMain.h"
#include "hall/frmMainEdges.h"
#include "hall/MyInfo.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/Mod_RoomInfo.h"
#include "hall/RoomInfo.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Cursor.h"
#include "platform/window/Window.h"
#include "tests/engine/support/HeadlessClientWindow.h"
#include "tests/toolkit/support/EngineHost.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"

namespace {

namespace eo = Mod_EngineOper;

double PeakResidentMegabytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The engine, the toolkit with the sample skin and the hall's description, once per benchmark.
class HallOnEngine {
public:
    HallOnEngine() {
        const std::string install = QX_INSTALL_DIR;
        log_ = std::filesystem::temp_directory_path() / "qx_bench_hall_log";
        std::filesystem::create_directories(log_);
        window_ = qxtest::HeadlessClientWindow(1024, 768, u"wendrel");
        if (!eo::EngineInit(window_, platform::text::FromUtf8(install + "/data/"),
                            platform::text::FromUtf8(log_.string())))
            return;
        eo::InitD3D();
        init_.InitDX(mod_QuillonEx::EngineDevice(), window_, install + "/fonts/msyh.ttf", u"", "");
        init_.CreateFont(install + "/fonts/msyh.ttf", u"雅黑");
        if (!toolkit::test::LoadSampleSkin(init_, install, u"dating")) return;
        eo::SetUiToolkit(&init_);
        Mod_Form::SetProgramFolder(install);
        Mod_Game::DataPath = platform::text::FromUtf8(install + "/data/");
        ready_ = Mod_Game::LoadHallUi(Mod_Game::DataPath + u"UI/dating.xml");
    }
    ~HallOnEngine() {
        eo::SetUiToolkit(nullptr);
        Mod_Form::InitFormTable();
        Mod_Game::HallUiRoot = {};
        init_.Unload();
        toolkit::UI().Device = nullptr;
        eo::ReleaseD3D();
        if (mod_QuillonEx::EngineInitialised()) mod_QuillonEx::EndEngine();
        mod_QuillonEx::ResetExports();
        platform::window::DestroyWindow(window_);
        std::filesystem::remove_all(log_);
    }
    bool Ready() const { return ready_; }
    // A fresh window set.
    static bool Build() {
        Mod_Form::InitFormTable();
        eo::ResetHallWindows();
        return Mod_Game::CreateHallForms();
    }

private:
    std::filesystem::path log_;
    platform::window::HWND window_ = 0;
    toolkit::UI_clsInit init_;
    bool ready_ = false;
};

void BM_HallFrame(benchmark::State& state) {
    HallOnEngine hall;
    if (!hall.Ready() || !HallOnEngine::Build()) {
        state.SkipWithError("engine, skin or hall windows not available");
        return;
    }
    myinfo.userId = 1234567;
    myinfo.nickname = u"快乐的牌友";
    myinfo.gold = 12345;
    Services().ShowRoom();
    Services().ShowBaseInfo();
    eo::MouseX = 600;
    eo::MouseY = 500;
    const auto endRender = mod_QuillonEx::Exports().EndRender;
    for (auto _ : state) {
        mod_QuillonEx::BeginFrame();
        eo::UIRender();
        if (endRender) endRender();
    }
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(BM_HallFrame)->Unit(benchmark::kMillisecond);

void BM_CreateHallForms(benchmark::State& state) {
    HallOnEngine hall;
    if (!hall.Ready()) {
        state.SkipWithError("engine or skin not available");
        return;
    }
    for (auto _ : state)
        if (!HallOnEngine::Build()) state.SkipWithError("the window set was not built");
    state.counters["windows"] = Mod_Form::FormCount();
}
BENCHMARK(BM_CreateHallForms)->Unit(benchmark::kMillisecond);

// The hall frame with the pointer resting on the hall's background after a tile was hovered:
// the tile's picture is fetched from the engine again in every frame (goal under 5 ms).
void BM_HallFrameAfterTileHover(benchmark::State& state) {
    HallOnEngine hall;
    if (!hall.Ready() || !HallOnEngine::Build()) {
        state.SkipWithError("engine, skin or hall windows not available");
        return;
    }
    Services().ShowRoom();
    Mod_Events::HoverTile = 4;
    Mod_Form::Forms(eo::RoomForm).Pictures(4).SetVisible(1);
    int64_t fetches = 0;
    EventHooks().PictureTextures = [&fetches](int32_t group, int32_t number) {
        ++fetches;
        return mod_QuillonEx::GetPictureTextures(group, number);
    };
    eo::MouseX = 600;
    eo::MouseY = 500;
    const auto endRender = mod_QuillonEx::Exports().EndRender;
    for (auto _ : state) {
        mod_QuillonEx::BeginFrame();
        eo::UIRender();
        if (endRender) endRender();
    }
    state.counters["fetches_per_frame"] =
        state.iterations() ? static_cast<double>(fetches) / static_cast<double>(state.iterations()) : 0;
    ResetEventHooks();
    Mod_Events::ResetEventState();
}
BENCHMARK(BM_HallFrameAfterTileHover)->Unit(benchmark::kMillisecond);

// What a press hits, asked over the whole window set with every window shown and the point off
// every window, so that every control of every window is tested (goal under 20 us).
void BM_TheSelectOverTheHall(benchmark::State& state) {
    HallOnEngine hall;
    if (!hall.Ready() || !HallOnEngine::Build()) {
        state.SkipWithError("engine, skin or hall windows not available");
        return;
    }
    for (int16_t w : Mod_Form::FormOrder()) Mod_Form::Forms(w).DxForm().SetVisible(toolkit::kTrue);
    Mod_Form::Forms(eo::RoomForm).DxForm().SetVisible(toolkit::kFalse);
    for (auto _ : state) benchmark::DoNotOptimize(Mod_Function::TheSelect(1100.0f, 800.0f));
    state.counters["windows"] = static_cast<double>(Mod_Form::FormOrder().size());
}
BENCHMARK(BM_TheSelectOverTheHall)->Unit(benchmark::kMicrosecond);

// One pointer move of a corner drag (the right and bottom edges) of the main window at 1463 x
// 1040: the window moved and sized, its resize event with the round region (goal under 1 ms).
void BM_EdgeDragMotion(benchmark::State& state) {
    namespace win = platform::window;
    win::SelectBackend(win::BackendKind::Headless);
    win::CreateParams p;
    p.width = 1463;
    p.height = 1040;
    p.style.caption = false;
    p.proc = frmMain::MainWindowProc;
    const win::HWND main = win::CreateWindow(p);
    win::MoveWindow(main, 0, 0, 1463, 1040);
    Mod_Game::MainWindow = main;
    eo::EngineRunning = true;
    eo::WindowedMode = 1;
    eo::MouseIsDown = true;
    Mod_Events::ResizeRight = Mod_Events::ResizeBottom = true;
    int k = 0;
    for (auto _ : state) {
        ++k;
        win::SetCursorPos(1463 + (k & 1), 1040 + (k & 1));
        frmMain::EdgeMouseMove(500, 500);
    }
    Mod_Events::ResetEventState();
    eo::MouseIsDown = false;
    eo::EngineRunning = false;
    Mod_Game::MainWindow = 0;
    win::DestroyWindow(main);
}
BENCHMARK(BM_EdgeDragMotion)->Unit(benchmark::kMicrosecond);

// The hall frame with a category of 15 room tiles, the pointer moving to another tile every frame:
// the tile left gets frame 0 back and the next frame 1, each fetched from the engine, whose
// decoded pieces are copied rather than decoded again (goal under 3 ms at 1024 x 728).
void BM_HallFrameRoomTilesHover(benchmark::State& state) {
    HallOnEngine hall;
    if (!hall.Ready() || !HallOnEngine::Build()) {
        state.SkipWithError("engine, skin or hall windows not available");
        return;
    }
    Mod_Room::ClearRoomTable();
    RoomRecord category;
    category.id = 1;
    category.na = u"金币场";
    Mod_Room::roominfo.push_back(category);
    static constexpr int32_t kPictures[] = {11, 12, 21, 22, 31, 32};
    for (int i = 0; i < 15; ++i) {
        RoomRecord room;
        room.id = 100 + i;
        room.Roomid = 1000 + i;
        room.pid = 1;
        room.pic = kPictures[i % 6];
        room.na = u"房间" + platform::text::FromUtf8(std::to_string(i + 1));
        room.gameExeName = u"tolmar";
        room.gid = 16777218;
        Mod_Room::roominfo.push_back(room);
        Mod_Room::roominfo[1].childList.push_back(static_cast<int16_t>(i + 2));
    }
    Mod_Room::roominfo[1].childNum = 15;
    Mod_Room::TopRooms = {0, 1};
    Mod_Room::TopRoomsNum = 1;
    Services().ShowRoom();
    Services().ShowRoomList();
    Services().Room_ButtonClick(1);
    eo::MouseX = 600;
    eo::MouseY = 500;
    const auto endRender = mod_QuillonEx::Exports().EndRender;
    int k = 0;
    for (auto _ : state) {
        EventHooks().Room_PictureMouseMove(static_cast<int16_t>(11 + k++ % 15));
        mod_QuillonEx::BeginFrame();
        eo::UIRender();
        if (endRender) endRender();
    }
    state.counters["tiles"] = 15;
    Mod_Room::ClearRoomTable();
    Mod_Events::ResetEventState();
}
BENCHMARK(BM_HallFrameRoomTilesHover)->Unit(benchmark::kMillisecond);

// The hall frame with the prize pool's twelve digits rolling: a first figure, a second one of
// twelve digits, and the 1 s slot's pass that turns its flash into the twelve rolling animations
// (goal under 5 ms at 1024 x 728).
void BM_HallFrameTwelveDigitsRolling(benchmark::State& state) {
    HallOnEngine hall;
    if (!hall.Ready() || !HallOnEngine::Build()) {
        state.SkipWithError("engine, skin or hall windows not available");
        return;
    }
    Services().ShowRoom();
    Services().GetRoomPrizePool({u"8"});
    Services().GetRoomPrizePool({u"987654321098"});
    const uint32_t now = platform::sys::timeGetTime();
    eo::PrizeRevealTime = now - 3001;
    eo::SecondSlotTime = now - 1001;
    eo::OneSecondsTimer();
    int rolling = 0;
    for (int16_t a : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15})
        rolling += Mod_Form::Forms(eo::RoomForm).Animations(a).Visible() != 0;
    if (rolling != 12) {
        state.SkipWithError("the digits do not roll");
        return;
    }
    eo::MouseX = 600;
    eo::MouseY = 500;
    const auto endRender = mod_QuillonEx::Exports().EndRender;
    for (auto _ : state) {
        mod_QuillonEx::BeginFrame();
        eo::UIRender();
        if (endRender) endRender();
    }
    state.counters["rolling"] = rolling;
    eo::ResetLoopState();
}
BENCHMARK(BM_HallFrameTwelveDigitsRolling)->Unit(benchmark::kMillisecond);

// The hall frame with the lucky draw running over the rolling prize pool: the draw window open
// with its eight prizes, the highlight moving (the 100 ms slot's step every frame) and the twelve
// digits rolling behind it (goal under 5 ms at 1024 x 728). The clock steps 25 ms a frame, so the
// draw goes through its run, slow-down and flight; it starts again when it ends.
void BM_HallFrameDrawRunningOverThePool(benchmark::State& state) {
    HallOnEngine hall;
    if (!hall.Ready() || !HallOnEngine::Build()) {
        state.SkipWithError("engine, skin or hall windows not available");
        return;
    }
    platform::sys::TestClock clock(600000);
    Services().ShowRoom();
    Services().GetRoomPrizePool({u"8"});
    Services().GetRoomPrizePool({u"987654321098"});
    eo::PrizeRevealTime = platform::sys::timeGetTime() - 3001;
    eo::SecondSlotTime = platform::sys::timeGetTime() - 1001;
    eo::OneSecondsTimer();
    Mod_Game::IniPath = platform::text::FromUtf8(std::string(QX_INSTALL_DIR) + "/ini/");
    Mod_Room::SetCheckRandom([] { return 0.5; });
    const HallFields drawState{u"1", u"3", u"100", u"0", u"8", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"};
    Mod_Room::CheckMsg(drawState);
    Mod_Room::StartCheckPrize({u"0", u"3"});
    if (Mod_Room::CheckState().running == 0) {
        state.SkipWithError("the draw does not run (no draw.ini prizes?)");
        return;
    }
    eo::MouseX = 600;
    eo::MouseY = 500;
    const auto endRender = mod_QuillonEx::Exports().EndRender;
    int64_t restarts = 0;
    for (auto _ : state) {
        clock.Advance(25);
        Mod_Room::UpdateCheckPrize();
        if (Mod_Room::CheckState().running == 0) {
            myinfo.drawsLeft = 100;
            Mod_Room::StartCheckPrize({u"0", u"3"});
            ++restarts;
        }
        mod_QuillonEx::BeginFrame();
        eo::UIRender();
        if (endRender) endRender();
    }
    state.counters["draws"] = static_cast<double>(restarts);
    Mod_Room::ResetCheckState();
    eo::ResetLoopState();
}
BENCHMARK(BM_HallFrameDrawRunningOverThePool)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A goods table of 1000 records in a folder of its own, dated an hour back so that its parse
// is kept; the hall's ini folder pointed at it.
std::filesystem::path ThousandGoodsIni() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qx_bench_hall_goods";
    std::filesystem::create_directories(dir);
    std::string text = "[道具]\r\nnum=1000\r\n";
    for (int k = 1; k <= 1000; ++k)
        text += std::to_string(k) + "=" + std::to_string(k) + "|物品" + std::to_string(k) + "|" +
                std::to_string(301 + k % 24) + "|" + std::to_string(1 + k % 3) + "|个|第" + std::to_string(k) +
                "件物品的说明|可以交易\r\n";
    text += "[品质]\r\n1=普通|<c:255,255,255,255>\r\n2=精良|<c:255,48,229,30>\r\n3=稀有|<c:255,163,28,207>\r\n";
    std::ofstream(dir / "items.ini", std::ios::binary) << platform::text::Utf8ToGbk(text);
    std::filesystem::last_write_time(dir / "items.ini",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    Mod_Game::IniPath = platform::text::FromUtf8(dir.string() + "/");
    return dir;
}

// The own goods reply (10,7) of 255 goods (the last records of a 1000-record items.ini) with
// the bag built: goal under 25 ms, one frame.
void BM_OwnGoodsReplyOf255(benchmark::State& state) {
    HallOnEngine hall;
    if (!hall.Ready() || !HallOnEngine::Build()) {
        state.SkipWithError("engine, skin or hall windows not available");
        return;
    }
    const std::filesystem::path dir = ThousandGoodsIni();
    std::vector<std::u16string> reply{u"255"};
    for (int k = 0; k < 255; ++k) {
        reply.push_back(platform::text::FromUtf8(std::to_string(746 + k)));
        reply.push_back(platform::text::FromUtf8(std::to_string(1 + k * 4000)));
    }
    for (auto _ : state) Mod_Room::RoomGoodsList(reply);
    state.counters["stacks"] = static_cast<double>(Mod_Function::GoodsStacks.size() - 1);
    Mod_Game::IniPath.clear();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OwnGoodsReplyOf255)->Unit(benchmark::kMillisecond);

// One hall frame with the bag (twelve goods) and the shop (nine goods) shown: goal under 5 ms.
void BM_HallFrameWithBagAndShop(benchmark::State& state) {
    HallOnEngine hall;
    if (!hall.Ready() || !HallOnEngine::Build()) {
        state.SkipWithError("engine, skin or hall windows not available");
        return;
    }
    const std::filesystem::path dir = ThousandGoodsIni();
    Services().ShowRoom();
    std::vector<std::u16string> own{u"12"}, shop{u"1", u"18"};
    for (int k = 1; k <= 18; ++k) {
        if (k <= 12) {
            own.push_back(platform::text::FromUtf8(std::to_string(k)));
            own.push_back(u"5");
        }
        shop.push_back(platform::text::FromUtf8(std::to_string(k)));
        shop.push_back(u"150");
    }
    Mod_Room::RoomGoodsList(own);
    Mod_Room::RoomShopGoodsList(shop);
    Mod_Form::Forms(eo::RoomPropForm).DxForm().SetVisible(1);
    Mod_Form::Forms(eo::RoomShopForm).DxForm().SetVisible(1);
    eo::MouseX = 600;
    eo::MouseY = 500;
    const auto endRender = mod_QuillonEx::Exports().EndRender;
    for (auto _ : state) {
        mod_QuillonEx::BeginFrame();
        eo::UIRender();
        if (endRender) endRender();
    }
    Mod_Game::IniPath.clear();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HallFrameWithBagAndShop)->Unit(benchmark::kMillisecond);

}  // namespace
