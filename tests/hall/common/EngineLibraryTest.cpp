// The engine binding on the loaded libQuillonEx.so with the sample installation: the platform
// client's engine start on a headless window, the device state after a loss, an engine picture
// as a texture and painted into a window, and the toolkit's own engine start and end.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>

#include "tests/hall/common/TempFolder.h"
#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomMsg.h"
#include "hall/MyInfo.h"
#include "platform/system/Clock.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Library.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/TestPaths.h"
#include "tests/engine/support/HeadlessClientWindow.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "toolkit/controls/UI_clsForm.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"

namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;

uint32_t ImagePixel(FIBITMAP* b, int x, int y) {
    return reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(b, static_cast<int>(FreeImage_GetHeight(b)) - 1 - y))[x];
}

// Each test gets a newly bound library, its own window and a log folder, but no running engine.
// The tests start the engine themselves, and TearDown ends it if it is still initialised.
class EngineLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        mod_QuillonEx::ResetExports();  // the next call binds the library
        logDir_ = ProcessTempPath("qx_engine_library_log");
        std::filesystem::create_directories(logDir_);
        window_ = qxtest::HeadlessClientWindow(800, 600, u"wendrel");
        win::headless::SetScreen(1280, 1024, {0, 0, 1280, 984});
    }
    // The order matters: the engine ends while its exports are bound and its window still exists,
    // then the binding is dropped, then the window goes. The log folder is removed last, because
    // the engine was given it as its log path.
    void TearDown() override {
        if (mod_QuillonEx::EngineInitialised()) mod_QuillonEx::EndEngine();
        mod_QuillonEx::ResetExports();
        if (window_) win::DestroyWindow(window_);
        win::headless::Reset();
        std::filesystem::remove_all(logDir_);
    }
    // The platform client's engine start on the sample installation, with the UI sprite and the
    // frame loop's and the session's state fresh.
    void StartHallEngine() {
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, so that no test goes on without an engine.
        ASSERT_TRUE(Mod_EngineOper::EngineInit(window_, platform::text::FromUtf8(std::string(QX_INSTALL_DIR) + "/data/"),
                                               platform::text::FromUtf8(logDir_.string())));
        ASSERT_TRUE(Mod_EngineOper::InitD3D());
        Mod_EngineOper::ResetLoopState();
        Mod_Room::ResetSession();
    }
    // Closes a frame opened by BeginFrame when a test drives the engine without HallFrame. The
    // export is looked up by name in the library itself. The handle is static, so the library is
    // opened once per process, and a missing export fails the test before the null pointer is
    // called.
    void EndRender() {
        static void* library = platform::sys::OpenLibrary("libQuillonEx.so", QX_BIN_DIR);
        auto end = reinterpret_cast<uint32_t (*)()>(platform::sys::LibraryFunction(library, "QL_EndRender"));
        ASSERT_NE(end, nullptr);
        end();
    }

    std::filesystem::path logDir_;
    win::HWND window_ = 0;
};

TEST_F(EngineLibrary, PlatformClientStartAndFrames) {
    ASSERT_NE(mod_QuillonEx::Exports().BeginInitializeEx, nullptr) << "libQuillonEx.so not bound";
    ASSERT_TRUE(Mod_EngineOper::EngineInit(window_, platform::text::FromUtf8(std::string(QX_INSTALL_DIR) + "/data/"),
                                           platform::text::FromUtf8(logDir_.string())));
    ASSERT_NE(mod_QuillonEx::EngineDevice(), nullptr);
    EXPECT_TRUE(mod_QuillonEx::PlaceholderTexture());
    win::RECT client{};
    win::GetClientRect(window_, &client);
    // SetUp made the window at 800 x 600, so a client area of 1024 x 728 shows that the engine
    // start resized it. With window and picture the same size, both mouse scales are 1.
    EXPECT_EQ(client.right - client.left, 1024);
    EXPECT_EQ(client.bottom - client.top, 728);
    EXPECT_FLOAT_EQ(Mod_EngineOper::MouseScaleX, 1.0f);
    EXPECT_FLOAT_EQ(Mod_EngineOper::MouseScaleY, 1.0f);
    // The engine is already running, so a second start must be refused.
    EXPECT_FALSE(mod_QuillonEx::InitEngine(window_, 1024, 728, 1, u""));
    EXPECT_TRUE(Mod_EngineOper::InitD3D());
    EXPECT_NE(Mod_EngineOper::UiSprite(), nullptr);
    Mod_EngineOper::ReleaseD3D();

    gfx::IDevice* device = mod_QuillonEx::EngineDevice();
    // Each entry is one frame: the state put on the device before it, and the state reported after
    // BeginFrame. Recovery takes two frames: the first Ready after a loss still answers
    // kDeviceNotReset, and the next one answers 0.
    struct Step {
        gfx::DeviceLostState state;
        uint32_t expected;
    } steps[] = {{gfx::DeviceLostState::Ready, 0}, {gfx::DeviceLostState::Lost, mod_QuillonEx::kDeviceLost},
                 {gfx::DeviceLostState::Lost, mod_QuillonEx::kDeviceLost},
                 {gfx::DeviceLostState::Ready, mod_QuillonEx::kDeviceNotReset}, {gfx::DeviceLostState::Ready, 0}};
    for (const Step& s : steps) {
        // The state has to be set before BeginFrame, since the value checked below is the one
        // reported for that frame.
        device->SetLostState(s.state);
        mod_QuillonEx::BeginFrame();
        EXPECT_EQ(mod_QuillonEx::GetDeviceState(), s.expected);
        EndRender();
    }
    device->SetLostState(gfx::DeviceLostState::Ready);
}

// The platform client's frame loop on the loaded engine: a ready device draws the interface, a
// lost one does not while the work slots still run, the first usable frame after it resets the
// interface's objects, and the loop ends 2000 ms after the exit request on the engine's clock.
TEST_F(EngineLibrary, HallFramesOnTheLoadedEngine) {
    platform::sys::TestClock clock(200000);
    ASSERT_NO_FATAL_FAILURE(StartHallEngine());
    int renders = 0, resets = 0, slots = 0;
    // These callbacks hold references to the local counters, so ResetServices has to run before
    // the test returns.
    Services().UIRender = [&] { ++renders; };
    Services().OnResetDevice = [&] { ++resets; };
    Services().UpdateCheckPrize = [&] { ++slots; };
    gfx::IDevice* device = mod_QuillonEx::EngineDevice();

    const uint32_t start = platform::sys::timeGetTime();
    Mod_EngineOper::HallFrame();
    EXPECT_EQ(renders, 1);
    // One frame lasts at least 25 ms. The subtraction is unsigned and cast afterwards, so the
    // result stays right even if the millisecond counter wraps between the two readings.
    EXPECT_GE(static_cast<int32_t>(platform::sys::timeGetTime() - start), 25);
    device->SetLostState(gfx::DeviceLostState::Lost);
    // Moves the slot's last run back by 1000 ms, so it is due again in the very next frame, and
    // the count can show that the slot runs while nothing is drawn.
    Mod_EngineOper::TenthSlotTime = platform::sys::timeGetTime() - 1000;
    Mod_EngineOper::HallFrame();
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(slots, 2);  // the first frame's run and this one
    device->SetLostState(gfx::DeviceLostState::Ready);
    Mod_EngineOper::HallFrame();
    EXPECT_EQ(resets, 1);
    // The frame that resets the interface does not draw it, so the count stays at the one render
    // from the first frame.
    EXPECT_EQ(renders, 1);

    Mod_Room::HallMode = true;
    Mod_Room::RoomExiting = true;
    // The exit wait is measured from this moment. GameLoop returns only when the loop has ended,
    // so the request must be complete before the call.
    Mod_Room::RoomExitTime = platform::sys::timeGetTime();
    Mod_EngineOper::ExitChoice = 1;
    Mod_EngineOper::GameLoop();
    const int32_t took = static_cast<int32_t>(platform::sys::timeGetTime() - Mod_Room::RoomExitTime);
    EXPECT_GE(took, 2000);
    // For example, a slot run 1990 ms after the request comes too early, and the next one follows
    // at about 2990 ms; 3100 leaves some room for the frame around it.
    EXPECT_LT(took, 3100);  // the next 1 s slot run at the latest
    EXPECT_FALSE(Mod_EngineOper::EngineRunning);
    ResetServices();
    Mod_EngineOper::ResetLoopState();
    Mod_EngineOper::ReleaseD3D();
}

// The hall's own device hooks on the loaded engine: a lost frame lets the toolkit's sprite go
// (it refuses to begin), and the first usable frame after it brings the sprite back.
TEST_F(EngineLibrary, ALostDeviceReachesTheToolkitAndItsResetBringsItBack) {
    platform::sys::TestClock clock(200000);
    ASSERT_NO_FATAL_FAILURE(StartHallEngine());
    // Drops replaced callbacks, so the hall's own device hooks are the ones under test; only the
    // drawing is then stubbed out.
    ResetServices();
    Services().UIRender = [] {};
    toolkit::UI_clsInit init;
    init.InitDX(mod_QuillonEx::EngineDevice(), window_, std::string(QX_INSTALL_DIR) + "/fonts/msyh.ttf", u"", "");
    Mod_EngineOper::SetUiToolkit(&init);
    // The same sprite pointer is used in all four frames, so the sprite must survive the loss and
    // the reset as one object.
    gfx::ISprite* sprite = toolkit::UI().Sprite.get();
    ASSERT_NE(sprite, nullptr);
    gfx::IDevice* device = mod_QuillonEx::EngineDevice();
    struct Step {
        gfx::DeviceLostState state;
        gfx::Result begin;  // what the toolkit's sprite answers after the frame
    } steps[] = {{gfx::DeviceLostState::Ready, gfx::kOk},
                 {gfx::DeviceLostState::Lost, gfx::kErrInvalidCall},
                 {gfx::DeviceLostState::Lost, gfx::kErrInvalidCall},
                 {gfx::DeviceLostState::Ready, gfx::kOk}};
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(frame++);
        device->SetLostState(s.state);
        Mod_EngineOper::HallFrame();
        const gfx::Result begin = sprite->Begin();
        EXPECT_EQ(begin, s.begin);
        // End is called only after a successful Begin, so that the next HallFrame finds the sprite
        // closed.
        if (begin == gfx::kOk) sprite->End();
    }
    device->SetLostState(gfx::DeviceLostState::Ready);
    // The hall holds a pointer to the local init, so it is cleared before init is unloaded and
    // goes out of scope. The shared Device pointer is cleared too, because that state outlives
    // this test's engine.
    Mod_EngineOper::SetUiToolkit(nullptr);
    init.Unload();
    toolkit::UI().Device = nullptr;
    ResetServices();
    Mod_EngineOper::ResetLoopState();
    Mod_EngineOper::ReleaseD3D();
}

TEST_F(EngineLibrary, EnginePictureAsTextureAndPaintedIntoAWindow) {
    ASSERT_TRUE(Mod_EngineOper::EngineInit(window_, platform::text::FromUtf8(std::string(QX_INSTALL_DIR) + "/data/"),
                                           platform::text::FromUtf8(logDir_.string())));
    const auto dibs = mod_QuillonEx::GetPictureDibs(7, 110);
    ASSERT_NE(dibs.Images[0], nullptr);
    FIBITMAP* image = dibs.Images[0];
    const int w = static_cast<int>(FreeImage_GetWidth(image)), h = static_cast<int>(FreeImage_GetHeight(image));
    const auto set = mod_QuillonEx::GetPictureTextures(7, 110);
    ASSERT_GE(set.Count, 1);
    // A texture other than the placeholder proves that the picture was really found.
    ASSERT_NE(set.Textures[0].get(), mod_QuillonEx::PlaceholderTexture().get());
    EXPECT_EQ(set.Width[0], static_cast<float>(w));
    gfx::LockedRect locked{};
    ASSERT_EQ(set.Textures[0]->LockRect(0, &locked, nullptr, 0), gfx::kOk);
    // Two opposite corners and an inner point are enough to reveal flipped rows or a wrong pitch.
    for (auto [x, y] : {std::pair{0, 0}, {w / 2, h / 3}, {w - 1, h - 1}}) {
        // The pitch counts bytes, so the row is found through a byte pointer and only then indexed
        // in 32-bit pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch);
        EXPECT_EQ(row[x], ImagePixel(image, x, y)) << x << "," << y;
    }
    set.Textures[0]->UnlockRect(0);

    // The sample skin with this picture as its bitmap; a window of it gets the picture painted.
    toolkit::UI_clsInit init;
    init.InitDX(mod_QuillonEx::EngineDevice(), window_, std::string(QX_INSTALL_DIR) + "/fonts/msyh.ttf", u"", "");
    const std::u16string skin = Mod_Form::ReadBase64File(std::string(QX_INSTALL_DIR) + "/UI/Skin.xml");
    ASSERT_FALSE(skin.empty());
    // The skin gets a clone, so image stays usable for the comparisons below whatever happens to
    // the skin's bitmap.
    init.LoadSkinEx(u"dating", skin, FreeImage_Clone(image));
    {
        toolkit::UI_clsForm form;
        // The window is 40 pixels larger each way, which leaves a 20-pixel border around a picture
        // painted at (20, 20). Picture pixel (0, 0) is therefore expected at window pixel (20,
        // 20).
        form.CreateFromSkin(u"dating", u"Frame", w + 40, h + 40);
        ASSERT_NE(form.PendingBitmap(), nullptr);
        form.RenderToFormQL(7, 110, 20, 20, toolkit::kFalse);
        for (auto [x, y] : {std::pair{0, 0}, {w / 2, h / 3}, {w - 1, h - 1}})
            EXPECT_EQ(ImagePixel(form.PendingBitmap(), 20 + x, 20 + y), ImagePixel(image, x, y)) << x << "," << y;
        ASSERT_EQ(form.PaintList().size(), 2u);
        EXPECT_EQ(form.PaintList()[1].resId, 110);
    }
    init.Unload();
    toolkit::UI().Device = nullptr;
}

// The hall of the sample installation on the loaded engine: the window set built from
// data/UI/dating.xml, the lobby map behind it, the user's nickname, gold and id shown, one UI
// frame compared with a committed picture at 1024 x 728 (QX_UPDATE_GOLDEN=1 rewrites it).
TEST_F(EngineLibrary, TheSampleHallDrawnOverTheLobbyMap) {
    platform::sys::TestClock clock(300000);
    const std::string install = QX_INSTALL_DIR;
    ASSERT_NO_FATAL_FAILURE(StartHallEngine());
    ResetServices();
    {
        toolkit::UI_clsInit init;
        init.InitDX(mod_QuillonEx::EngineDevice(), window_, install + "/fonts/msyh.ttf", u"", "");
        init.CreateFont(install + "/fonts/msyh.ttf", u"雅黑");
        ASSERT_TRUE(toolkit::test::LoadSampleSkin(init, install, u"dating"));
        Mod_EngineOper::SetUiToolkit(&init);
        // The program folder is global state, so the old value is kept here and put back at the
        // end.
        const std::string programFolder = Mod_Form::ProgramFolder();
        Mod_Form::SetProgramFolder(install);
        Mod_Form::InitFormTable();
        Mod_Game::DataPath = platform::text::FromUtf8(install + "/data/");
        ASSERT_TRUE(Mod_Game::LoadHallUi(Mod_Game::DataPath + u"UI/dating.xml"));
        ASSERT_TRUE(Mod_Game::CreateHallForms());
        EXPECT_TRUE(win::headless::TakeMessageBoxes().empty());
        // The controls the hall's code addresses by number are all there.
        namespace eo = Mod_EngineOper;
        Mod_Form::FormRecord& hall = Mod_Form::Forms(eo::RoomForm);
        // Controls are numbered from 1, so UBound is also the highest number that may be used:
        // labels 22 and 26 are read below.
        EXPECT_EQ(hall.Buttons.UBound(), 12);
        EXPECT_EQ(hall.Labels.UBound(), 26);
        EXPECT_EQ(hall.Pictures.UBound(), 42);
        EXPECT_EQ(hall.Animations.UBound(), 15);
        EXPECT_EQ(hall.ListBoxes.UBound(), 1);
        EXPECT_EQ(Mod_Form::Forms(eo::RoomShopForm).Buttons.UBound(), 39);
        EXPECT_EQ(Mod_Form::Forms(eo::RoomShopForm).Pictures.UBound(), 18);
        EXPECT_EQ(Mod_Form::Forms(eo::RoomShopForm).TextBoxes.UBound(), 9);
        EXPECT_EQ(Mod_Form::Forms(eo::RoomPropForm).Pictures.UBound(), 12);
        EXPECT_EQ(Mod_Form::Forms(eo::RoomCheckForm).Pictures.UBound(), 12);
        EXPECT_EQ(Mod_Form::Forms(eo::RoomCheckForm).CmdFormats.UBound(), 1);
        EXPECT_EQ(Mod_Form::Forms(eo::MessageListForm).Buttons.UBound(), 11);
        EXPECT_EQ(Mod_Form::Forms(eo::MessageListForm).Labels.UBound(), 16);
        EXPECT_EQ(Mod_Form::Forms(eo::MessageListForm).Pictures.UBound(), 6);
        EXPECT_EQ(Mod_Form::Forms(eo::BianKuangTopForm).Buttons.UBound(), 3);

        // The user's data must be in place before ShowRoom and ShowBaseInfo, whose results the
        // captions below are checked against.
        myinfo.userId = 1234567;
        myinfo.nickname = u"快乐的牌友";
        myinfo.gold = 12345;
        Services().ShowRoom();
        Services().ShowBaseInfo();
        EXPECT_EQ(hall.Labels(26).caption(), u"1234567");
        EXPECT_EQ(hall.Labels(22).caption(), u"12345");
        for (int frame = 0; frame < 2; ++frame) {  // the first frame lays the windows out
            mod_QuillonEx::BeginFrame();
            ASSERT_EQ(mod_QuillonEx::GetDeviceState(), 0u);
            // A fixed pointer position keeps the drawn picture the same from run to run.
            Mod_EngineOper::MouseX = 600;
            Mod_EngineOper::MouseY = 500;
            Mod_EngineOper::UIRender();
            // The second frame stays open until the back buffer has been copied; the EndRender
            // after the copy closes it.
            if (frame == 0) EndRender();
        }
        FIBITMAP* shot = toolkit::test::BackBuffer(mod_QuillonEx::EngineDevice(), 1024, 728);
        EndRender();
        const std::string golden = std::string(QX_TEST_DATA_DIR) + "/hall.png";
        if (toolkit::test::UpdatingGolden()) {
            EXPECT_TRUE(FreeImage_Save(FIF_PNG, shot, golden.c_str(), 0));
        } else {
            EXPECT_EQ(toolkit::test::CompareWithGolden(shot, golden), 0) << "pixels differ from " << golden;
        }
        FreeImage_Unload(shot);
        // The hall lets go of the toolkit first, then the form table is emptied while init is
        // still alive, and only then is init unloaded.
        Mod_EngineOper::SetUiToolkit(nullptr);
        Mod_Form::InitFormTable();
        Mod_Form::SetProgramFolder(programFolder);
        Mod_Game::HallUiRoot = {};
        init.Unload();
        toolkit::UI().Device = nullptr;
    }
    ResetServices();
    Mod_EngineOper::ResetLoopState();
    Mod_EngineOper::ReleaseD3D();
}

TEST_F(EngineLibrary, ToolkitStartsAndEndsTheEngineThroughTheBinding) {
    // The toolkit has to be bound first, so that InitQL and UnloadQL reach the engine through this
    // binding; the device comparison below confirms that they do.
    mod_QuillonEx::BindToolkit();
    toolkit::UI_clsInit init;
    gfx::IDevice* device = init.InitQL("", window_);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, mod_QuillonEx::EngineDevice());
    EXPECT_TRUE(mod_QuillonEx::EngineInitialised());
    EXPECT_EQ(init.InitQL("", window_), nullptr);  // started once
    init.UnloadQL();
    // The engine is already down here, so TearDown skips its own EndEngine.
    EXPECT_FALSE(mod_QuillonEx::EngineInitialised());
    EXPECT_EQ(mod_QuillonEx::EngineDevice(), nullptr);
}

}  // namespace
