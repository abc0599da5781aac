/*
 * Builds the surroundings the client's tests run in and takes them down again. ResetClient is the
 * common ground: it puts global module state back to start values, and EngineClient calls it both
 * before starting the engine and after releasing it, so one case's windows and flags do not reach
 * the next. TempInstall supplies a throwaway folder tree, and BareWindow adds windows to the
 * shared forms table without an engine. Because that state is global, ResetClient has to run
 * before bare windows are made, and window numbers taken earlier are stale after it. FramesShot
 * needs an engine that has started.
 */
#include "tests/cardgame/client/ClientTestSupport.h"

#include <FreeImage.h>

#include <fstream>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmSplash.h"
#include "cardgame/rules/TableRecords.h"
#include "client/FramePump.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "toolkit/core/UI_SharedState.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Folders.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "tests/TestPaths.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace qxclient {

namespace fs = std::filesystem;

TempInstall::TempInstall(const std::string& stem) {
    // The process id keeps test programs running side by side apart; within one process the stem
    // has to differ. Leftovers under the same name are removed first, because create_symlink fails
    // on an existing path.
    root_ = fs::temp_directory_path() / ("qx_tolmar_" + stem + "_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::remove_all(root_);
    const fs::path sample = QX_INSTALL_DIR;
    // The ini folders are real directories, so files written there stay in the temporary tree,
    // while data and fonts are links into the sample. The parent folders must exist before the
    // links are made.
    fs::create_directories(root_ / "ini");
    fs::create_directories(root_ / "games" / "tolmar" / "ini");
    fs::create_symlink(sample / "data", root_ / "data");
    fs::create_symlink(sample / "fonts", root_ / "fonts");
    fs::create_symlink(sample / "games" / "tolmar" / "data", root_ / "games" / "tolmar" / "data");
}

TempInstall::~TempInstall() {
    std::error_code ec;
    // remove_all deletes the links themselves and does not follow them, so the sample's data
    // stays. The error_code overload reports filesystem errors without throwing out of the
    // destructor.
    fs::remove_all(root_, ec);
}

void TempInstall::CopySampleRoomList() {
    fs::copy_file(fs::path(QX_INSTALL_DIR) / "ini" / "room_info.xml", root_ / "ini" / "room_info.xml",
                  fs::copy_options::overwrite_existing);
}

std::vector<std::string> TempInstall::ErrorLogLines() const {
    std::vector<std::string> lines;
    // A log that does not exist gives an empty list, since reading from an unopened stream ends at
    // once.
    std::ifstream in(fs::path(GameFolder()) / "log.ostrallog");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(platform::text::GbkToUtf8(line));
    }
    return lines;
}

int16_t BareWindow(const BareControls& c) {
    Mod_Form::CreateForm({}, 0);
    // The form count doubles as the new window's number, which relies on CreateForm adding the
    // window at the end of the table.
    const int16_t n = Mod_Form::FormCount();
    auto& f = Mod_Form::Forms(n);
    for (int i = 0; i < c.labels; ++i) f.Labels.Grow();
    for (int i = 0; i < c.pictures; ++i) f.Pictures.Grow();
    for (int i = 0; i < c.animations; ++i) f.Animations.Grow();
    for (int i = 0; i < c.buttons; ++i) f.Buttons.Grow();
    for (int i = 0; i < c.lists; ++i) {
        auto& list = f.ListBoxes.Grow();
        list.SetColumn(1, 80, 0);
        list.SetColumn(2, 60, 0);
    }
    for (int i = 0; i < c.textBoxes; ++i) f.TextBoxes.Grow().SetStyle(1);
    for (int i = 0; i < c.bars; ++i) f.ProgressBars.Grow();
    if (c.visible) f.DxForm().SetVisible(toolkit::kTrue);
    return n;
}

void BareBorderStrips() {
    auto strip = [](float left, float top, float width, float height) {
        const int16_t f = BareWindow({.visible = false});
        auto& d = Mod_Form::Forms(f).DxForm();
        d.SetLeft(left);
        d.SetTop(top);
        d.Setwidth(width);
        d.Setheight(height);
        return f;
    };
    auto& n = Mod_CreateForm::FormNames;
    // The strips frame an area of 1024 x 728: the sides start at 28 and end at 28 + 694 = 722, the
    // bottom adds 6 to reach 728, and on the right 1018 + 6 = 1024.
    n.BianKuangTop = strip(0, 0, 1024, 28);
    n.BianKuangLeft = strip(0, 28, 6, 694);
    n.BianKuangRight = strip(1018, 28, 6, 694);
    n.BianKuangBottom = strip(0, 722, 1024, 6);
}

void CreateOpenedPanels() {
    for (void (*create)() :
         {Mod_CreateForm::Create_FillMoney, Mod_CreateForm::Create_FaceShow, Mod_CreateForm::Create_Sortition,
          Mod_CreateForm::Create_ExitAffirm, Mod_CreateForm::Create_LastRound, Mod_CreateForm::Create_Exchange,
          Mod_CreateForm::Create_LittleChat, Mod_CreateForm::Create_History, Mod_CreateForm::Create_Sort,
          Mod_CreateForm::Create_Setting, Mod_CreateForm::Create_BetAffirm, Mod_CreateForm::Create_JadeTask,
          Mod_CreateForm::Create_JadeEffect, Mod_CreateForm::Create_SmokeShop, Mod_CreateForm::Create_TrusteeshipShow})
        create();
}

void ResetClient() {
    namespace win = platform::window;
    win::SelectBackend(win::BackendKind::Headless);
    win::headless::Reset();
    qxclient::ResetFramePump();
    if (mod_QuillonEx::EngineInitialised()) mod_QuillonEx::EndEngine();
    mod_QuillonEx::ResetExports();
    GameExports::ResetExports();
    frmMain::Unload();
    frmSplash::Unload();
    namespace eo = Mod_EngineOper;
    eo::bExitLoop = false;
    eo::bEngineReady = false;
    eo::UIClick = eo::UIDblClick = eo::UIMouseDown = false;
    eo::MouseButton = eo::MouseShift = 0;
    eo::UIMouseX = eo::UIMouseY = 0;  // a pointer left over a list would light one of its rows
    eo::CaptureFormIndex = -1;
    eo::ActiveFormIndex = 0;
    eo::FocusFormIndex = eo::FocusTextIndex = 0;
    eo::PressedControlName.clear();
    eo::bPictureDrag = false;
    eo::Counts = {};
    // The window numbers and the table they index are cleared together, otherwise a kept number
    // would point at a window that is gone.
    Mod_CreateForm::FormNames = {};
    Mod_Form::InitFormTable();  // windows a case built and left
    Mod_Function::ExitQueryCount = Mod_Function::EscEventCount = 0;
    Mod_Function::ResetGoodsState();
    Mod_Game::ResetSessionState();
    Mod_Game::IsUnloading = false;
    Mod_Game::UIRoot = {};
    Mod_Game::SetProgramFolder("");
    Mod_Game::FuPanPath.clear();  // a folder a case named for its round records
    TableRecords::ClearMyTableInfo();
    platform::sys::SetTrapSink(nullptr);
    Mod_Game::LogFolder.clear();
}

EngineClient::EngineClient(int screenWidth, int screenHeight) {
    ResetClient();
    logDir_ = fs::temp_directory_path() / ("qx_tolmar_engine_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::create_directories(logDir_);
    Mod_Game::SetProgramFolder(std::string(QX_INSTALL_DIR) + "/games/tolmar");
    // Needs the program folder set just before. The log and record paths are assigned after this
    // call, so that nothing it sets can replace them.
    Mod_Game::SetFolders();
    // What the client writes goes beside the test, never into the sample installation.
    Mod_Game::LogPath = logDir_.string();
    Mod_Game::FuPanPath = (logDir_ / "fupantmp").string();
    platform::window::headless::SetScreen(screenWidth, screenHeight, {0, 0, screenWidth, screenHeight - 40});
    // Returning here leaves started_ false. The object still counts as constructed, so the
    // destructor's clean-up also runs after a failed start, and tests have to ask Started() first.
    if (!Mod_EngineOper::EngineInit() || !mod_QuillonEx::EngineDevice()) return;
    Mod_EngineOper::InitD3D();
    auto& init = Mod_EngineOper::Toolkit();
    const std::string font = Mod_Game::HallDataPath + "fonts/msyh.ttf";
    init.InitDX(mod_QuillonEx::EngineDevice(), frmMain::Handle(), font, u"", "");
    init.CreateFont(font, u"\u96c5\u9ed1");
    const auto dibs = mod_QuillonEx::GetPictureDibs(7, 111);
    // The skin is given a clone of the first picture, not the bitmap that dibs refers to, and null
    // when there is no picture.
    init.LoadSkinEx(u"tolmar", Mod_Form::ReadBase64File(Mod_Game::GameDataPath + "UI/Skin.xml"),
                    dibs.Images.empty() || !dibs.Images[0] ? nullptr : FreeImage_Clone(dibs.Images[0]));
    Mod_Form::SetProgramFolder(Mod_Game::ProgramFolder());
    Mod_Form::InitFormTable();
    Mod_Game::UIRoot = Mod_Game::UIXml().LoadXMLString(Mod_Form::ReadBase64File(Mod_Game::GameDataPath + "UI/tolmar.xml"));
    started_ = true;
}

FIBITMAP* FramesShot(platform::sys::TestClock& clock, int frames) {
    FIBITMAP* shot = nullptr;
    for (int i = 0; i < frames; ++i) {
        // Only the last frame's picture is handed out, so the one before is freed here. With
        // frames at 0 the loop does not run and the result is null.
        if (shot) FreeImage_Unload(shot);
        clock.Advance(25);
        mod_QuillonEx::BeginFrame();
        Mod_EngineOper::UIRender();
        // The picture is taken after the UI is drawn and before EndRender closes the frame.
        shot = toolkit::test::BackBuffer(mod_QuillonEx::EngineDevice(), 1024, 728);
        GameExports::Exports().EndRender();
    }
    return shot;
}

EngineClient::~EngineClient() {
    // Teardown runs from the user to the used: the toolkit first, then its device pointer is
    // cleared so it cannot dangle, then the drawing objects, and ResetClient ends the engine last.
    Mod_EngineOper::Toolkit().Unload();
    toolkit::UI().Device = nullptr;
    Mod_EngineOper::ReleaseD3D();
    ResetClient();
    std::error_code ec;
    fs::remove_all(logDir_, ec);
}

int16_t EngineClient::Build(std::u16string_view name) { return Mod_CreateForm::BuildGameForm(name); }

std::vector<platform::window::headless::MessageBoxRecord> Boxes() {
    return platform::window::headless::TakeMessageBoxes();
}

std::u16string CommandLine(const std::u16string& roomId, const std::u16string& relationId,
                           const std::u16string& platformName) {
    // The fields are joined with '-', so a dash inside an id or in the test program's own file
    // name would shift the fields behind it.
    const std::u16string name =
        platformName.empty() ? platform::text::FromUtf8(fs::path(platform::sys::ProgramFile()).filename().string())
                             : platformName;
    // address, port, room, token, user, gold, platform program, its port, category, room, account, relation
    return u"127.0.0.1-1-" + roomId + u"-tok3n-42-50000-" + name + u"-1-金币场-新手场-player1-" + relationId;
}

std::string HexOf(const std::string& bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned char because a negative char would index before the digit table; 0xAF
    // gives c >> 4 = 10 for 'A' and c & 15 = 15 for 'F'.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

}  // namespace qxclient
