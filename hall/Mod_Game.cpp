// The platform client's start and end.
#include "hall/Mod_Game.h"

#include <FreeImage.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "hall/GameLink.h"
#include "hall/HallServices.h"
#include "hall/LoginStageWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/RoomInfo.h"
#include "hall/Mod_RoomMsg.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "hall/SystemLoginWindows.h"
#include "hall/Mod_DEs.h"
#include "hall/frmMain.h"
#include "hall/RegistForm.h"
#include "hall/RegistInputRules.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/clsIniFile.h"
#include "client/logins/RememberedLogins.h"
#include "client/mod_QuillonEx.h"
#include "netclient/MachineCode.h"
#include "netclient/Mod_MD5.h"
#include "netclient/Mod_MsgFunc.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/FileOps.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "toolkit/core/UI_clsInit.h"

namespace Mod_Game {

std::string ProgramFolder;
std::u16string LauncherPath, GamesPath, DataPath, IniPath, UserPath;
// One empty entry from the start, so that entry 0 can be read before LoadServerList has run.
std::vector<std::u16string> ServerList{u""};
std::u16string ServerIp;
bool ErrTrapOn = false;
bool ShuttingDown = false;
platform::window::HWND MainWindow = 0;

namespace {

constexpr char kGameModule[] = "Mod_Game";
namespace win = platform::window;
using platform::text::FromUtf8;
using platform::text::ToUtf8;

// The objects made at start-up and let go at the end.
struct StartObjects {
    std::unique_ptr<NW_clsNetWork> net;
    std::unique_ptr<toolkit::UI_clsInit> ui;
    std::unique_ptr<SystemLoginWindows> loginWindows;  // when no other window set was installed
};
// The static is built on the first call and shared by MainAt, InitHall, EndAtOnce and
// ReleaseObjects, so each of them sees the same three owners.
StartObjects& Objects() {
    static StartObjects objects;
    return objects;
}

void ShowStartMessage(const std::u16string& text) { win::MessageBox(0, text, kMessageTitle, win::MB_OK); }

std::string InFolder(const char* file) { return ProgramFolder + "/" + file; }

void GameStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kGameModule, f); }

// The program file's name without a ".exe" ending.
std::string BareName(const std::string& fileName) {
    // The length must exceed four, so a file named just ".exe" keeps its name; "Hall.EXE" becomes
    // "Hall".
    if (fileName.size() > 4) {
        std::string tail = fileName.substr(fileName.size() - 4);
        for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".exe") return fileName.substr(0, fileName.size() - 4);
    }
    return fileName;
}

// The main window: the window the engine draws into, hidden until the hall is shown; its mouse,
// keys, size and close request go to the hall's handlers. It has no system frame: the hall's
// frame strips are its frame.
win::HWND MakeMainWindow() {
    win::CreateParams p;
    p.title = u"";
    p.width = 1024;
    p.height = 728;
    p.style.caption = false;
    p.proc = frmMain::MainWindowProc;
    const win::HWND h = win::CreateWindow(p);
    if (h) Mod_DEs::InstallSubWndProc(h);  // the launcher's messages
    return h;
}

}  // namespace

// The end of a run: the main window, the engine, the start-up objects.
static void EndAtOnce() {
    // Serves both a failed InitHall and the normal end. The window goes first and its handle is
    // zeroed, then the engine ends, then the objects are released; the login windows go last.
    if (MainWindow) win::DestroyWindow(MainWindow);
    MainWindow = 0;
    GameStep("Main", [] { mod_QuillonEx::EndEngine(); });
    ReleaseObjects();
    if (Objects().loginWindows) {
        // The installed pointer refers to the object owned here, so it is withdrawn before the
        // object is destroyed.
        SetLoginWindows(nullptr);
        Objects().loginWindows.reset();
    }
}

ProgramPlace RunningProgram() {
    ProgramPlace place;
    place.folder = platform::sys::ProgramFolder();
    place.fileName = std::filesystem::path(platform::sys::ProgramFile()).filename().string();
    return place;
}

// Besides judging the start, this sets ProgramFolder and LauncherPath, which InFolder,
// WriteGamePath and the download watchdog read later. The checks run from cheap to costly, and the
// first that fails decides the message.
std::u16string StartRefusal(const ProgramPlace& place, const std::u16string& cmdLine) {
    ProgramFolder = place.folder;
    LauncherPath = FromUtf8(InFolder("launch"));
    const std::u16string line = platform::text::Trim(cmdLine);
    // An empty argument is refused before the version comparison; otherwise an empty version value
    // in ver.ini would equal it and let the start through.
    if (line.empty()) return u"请从launch.exe启动游戏！";
    if (!platform::sys::FileExists(ToUtf8(LauncherPath))) return u"anch.exe丢失，启动游戏失败！";
    const std::string verIni = InFolder("ver.ini");
    if (!platform::sys::FileExists(verIni)) return u"缺少配置文件，无法启动Wendrel！";
    clsIniFile ver;
    ver.SetINIFileName(FromUtf8(verIni));
    // Both sides are lowered, so an argument " 1.2B " passes against a version "1.2b": the blanks
    // were trimmed above and the case doesn't count.
    if (platform::text::LCase(ver.GetIniKey(u"ver", u"ver")) != platform::text::LCase(line))
        return u"请从launch.exe启动游戏！";

    const std::string bare = BareName(place.fileName);
    if (Mod_MD5::Countproc(FromUtf8(bare)) >= 2) return u"大厅 " + FromUtf8(bare) + u".exe" + u"已启动！";
    // The login window carries this same caption, so a copy that is still at its login is found as
    // well as one showing the hall.
    if (win::HWND other = win::FindWindow(kMainCaption)) {
        Mod_MD5::RestoreWindow(other);
        win::SetForegroundWindow(other);
        return std::u16string(kMainCaption) + u" 已启动！";
    }
    return u"";
}

int Main(const std::u16string& cmdLine) { return MainAt(RunningProgram(), cmdLine); }

int MainAt(const ProgramPlace& place, const std::u16string& cmdLine) {
    ShuttingDown = false;
    // Must come before everything that builds a path, because StartRefusal is what fills
    // ProgramFolder. A refusal returns here with no window, engine or object made, so there is
    // nothing to release.
    const std::u16string refusal = StartRefusal(place, cmdLine);
    if (!refusal.empty()) {
        ShowStartMessage(refusal);
        return 1;
    }

    WriteGamePath();
    GamesPath = FromUtf8(InFolder("games/"));
    DataPath = FromUtf8(InFolder("data/"));
    IniPath = FromUtf8(InFolder("ini/"));
    UserPath = FromUtf8(InFolder("user/"));
    // The banned words are read before the error traps go on.
    frmRegist::BannedWords.clear();
    frmRegist::ReadFuckWords();
    frmRegist::InitRegistFrm();
    if (!platform::sys::FolderExists(ToUtf8(UserPath))) platform::sys::CreateFolder(ToUtf8(UserPath));

    Mod_Room::HallOnline = Mod_Room::HallReconnecting = false;
    LogOn = false;
    ErrTrapOn = true;
    platform::sys::SetTrapsOn(true);

    if (LoginWindowsStandIn()) {
        Objects().loginWindows = std::make_unique<SystemLoginWindows>();
        Objects().loginWindows->Load(NoticePageAddress(ProgramFolder));
        SetLoginWindows(Objects().loginWindows.get());
    }
    LoginStageWindows& login = LoginWindows();
    login.SetLoginCaption(kMainCaption);
    login.SetLoginVisible(true);
    win::PumpMessages();

    // The log folder is prepared before the engine and the network object, since both are handed
    // LogFolder.
    InitLogFolder(ProgramFolder);
    InstallErrorSink();

    Mod_EngineOper::ExitRequested = false;
    // The engine draws into this window, so it has to exist before EngineInit; InitD3D follows,
    // and InitHall then takes the UI device for the toolkit.
    MainWindow = MakeMainWindow();
    Mod_EngineOper::EngineInit(MainWindow, DataPath, FromUtf8(LogFolder));
    Mod_EngineOper::InitD3D();

    if (!InitHall()) {
        // The process ends at once; what was started goes with it.
        EndAtOnce();
        return 1;
    }

    if (Objects().loginWindows) Objects().loginWindows->ShowText();
    else login.SetLoginInputEnabled(true);
    if (login.LoginVisible()) login.FocusLogin();
    login.SetLoginTag(u"");
    login.LoadLoginButtonPicture(301);
    login.SetLoginButtonTag(u"301");

    // The whole session runs inside this call. ShuttingDown is raised only after it returns, so
    // code that runs during the teardown can tell it from normal running.
    Mod_EngineOper::GameLoop();

    ShuttingDown = true;
    EndAtOnce();
    return 0;
}

// Builds in order of dependence: the UI toolkit on the engine's device, its skin and description,
// the network object and its message handlers, then the local port, the account data and the
// server list. Only a failed port search makes it return false; the caller then tears down what
// was already built.
bool InitHall() {
    StartObjects& objects = Objects();
    GameStep("InitHall", [&] {
        objects.ui = std::make_unique<toolkit::UI_clsInit>();
        const std::string font = ToUtf8(DataPath) + "fonts/msyh.ttf";
        objects.ui->InitDX(Mod_EngineOper::UiDevice(), MainWindow, font, u"", "");
        objects.ui->CreateFont(font, u"雅黑");
    });
    Mod_EngineOper::SetUiToolkit(objects.ui.get());
    // The skin "dating": its text beside the UI description, its bitmap engine picture 7:110.
    GameStep("InitHall", [&] {
        const std::u16string skin = Mod_Form::ReadBase64File(ToUtf8(DataPath) + "UI/Skin.xml");
        const auto dibs = mod_QuillonEx::GetPictureDibs(7, 110);
        // FreeImage_Clone allocates a separate bitmap, so the skin gets pixels of its own and not
        // those of the picture set, which ends with this step. Without a picture the skin is
        // loaded with a null image.
        FIBITMAP* image = dibs.Images.empty() || !dibs.Images[0] ? nullptr : FreeImage_Clone(dibs.Images[0]);
        objects.ui->LoadSkinEx(u"dating", skin, image);
    });
    GameStep("InitHall", [] { LoadHallUi(DataPath + u"UI/dating.xml"); });
    objects.net = std::make_unique<NW_clsNetWork>();
    objects.net->SetLogPath(FromUtf8(LogFolder));
    Mod_Form::InitFormTable();
    InitGlobals();
    BindMsgRecvEx(objects.net.get());
    Mod_MsgFunc::initMSG(*objects.net);
    if (Mod_Function::BindLocalPort() == 0) {
        ShowStartMessage(u"查找端口失败");
        // The receiver is unbound before the network object is destroyed, so that it is not left
        // with a pointer to a dead object. ReleaseObjects keeps the same order.
        BindMsgRecvEx(nullptr);
        objects.net.reset();
        return false;
    }
    myinfo.machineCode = MachineCode::GetMachineCode();
    myinfo.remarkSeq = GetRemarkSeq();
    GameStep("InitHall", [] {
        // The file path and the password key are set before GetUserinfo reads the accounts. The
        // key is the machine code, so myinfo.machineCode has to be filled before this step.
        Mod_Function::SetUserinfoPath(UserPath + u"userinfo.ini");
        Mod_Function::SetSavedPasswordKey(myinfo.machineCode);
        Mod_Function::GetUserinfo();
        Mod_Function::ShowUserinfo();
    });
    LoadServerList();
    return true;
}

void InitGlobals() {
    Mod_Room::ClientState = 0;
    // Entry 0 is a filler: CheckLoadDown treats an index of 0 as no current download, so real
    // entries start at 1.
    myinfo.loadDownList.assign(1, LoadDownRecord{});
    Mod_Room::HallMode = false;
    Mod_Room::KeepAliveCurrTime = 0;
    Mod_Room::RegistConnected = false;
    Mod_Room::registinfo = {};
    Mod_Room::ResetMailbox();
    Mod_Function::SynthesizeRecipes.assign(1, SynthesizeRecipe{});
    Mod_Function::GetSynthesizeInfo();
    Mod_Room::ResetGoodsLists();
    Mod_Events::RoseLeftToday = 200;
}

void LoadServerList() {
    // Both results are reset first, so a second call doesn't keep addresses from an earlier one.
    ServerList.assign(1, u"");
    ServerIp.clear();
    const std::string setting = InFolder("setting.ini");
    bool listed = false;
    if (platform::sys::FileExists(setting)) {
        clsIniFile ini;
        ini.SetINIFileName(FromUtf8(setting));
        double value = 0;
        GameStep("LoadServerList", [&] { value = platform::text::Val(ini.GetIniKey(u"server", u"num")); });
        // Halves round to even; a count beyond 16 bits is not a count.
        const double count = std::nearbyint(value);
        // The range is tested before the cast sizes the list. With num = 2 the keys ip1 and ip2
        // fill entries 0 and 1; with 0, a negative number or 40000 the list keeps its single
        // entry, which becomes the default address.
        if (count > 0 && count <= 32767) {
            ServerList.assign(static_cast<size_t>(count), u"");
            for (int i = 1; i <= static_cast<int>(count); ++i)
                ServerList[i - 1] = ini.GetIniKey(u"server", u"ip" + FromUtf8(std::to_string(i)));
            ServerIp = ServerList[0];
            listed = true;
        }
    }
    if (!listed) ServerIp = ServerList[0] = kDefaultServerIp;
    // The session connects to this address, on the port setting.ini names.
    Mod_Room::ServerIp = ServerIp.empty() ? std::u16string(kDefaultServerIp) : ServerIp;
    // ReadServerSetting reads the same file into Mod_Room, so the address is saved here and put
    // back afterwards; whatever that call leaves in ServerIp, entry 0 or the default wins. An
    // empty ip1 leaves Mod_Game::ServerIp empty, while Mod_Room::ServerIp gets the default.
    const std::u16string chosen = Mod_Room::ServerIp;
    Mod_Room::ReadServerSetting(setting);
    Mod_Room::ServerIp = chosen;
}

int32_t GetRemarkSeq() {
    const std::string remark = InFolder("remark.ini");
    if (!platform::sys::FileExists(remark)) return 0;
    clsIniFile ini;
    ini.SetINIFileName(FromUtf8(remark));
    double value = 0;
    GameStep("GetRemarkSeq", [&] { value = platform::text::Val(ini.GetIniKey(u"mark", u"seq")); });
    const double seq = std::nearbyint(value);
    // Checked on the double because converting a value outside the 32-bit range is undefined;
    // 3000000000 gives 0, not a wrapped number.
    if (seq < -2147483648.0 || seq > 2147483647.0) return 0;
    return static_cast<int32_t>(seq);
}

// MainAt calls this before the error traps go on, so it catches everything itself: a missing
// documents folder or a failed write must not stop the start.
void WriteGamePath() {
    try {
        const std::u16string documents = GetMyDocumentsPath();
        if (documents.empty()) return;
        const std::string folder = ToUtf8(documents) + "/Wendrel";
        if (!platform::sys::FolderExists(folder) && !platform::sys::CreateFolder(folder)) return;
        clsIniFile ini;
        ini.SetINIFileName(FromUtf8(folder + "/Path.ini"));
        ini.WriteIniKey(u"Path", u"GamePath", FromUtf8(ProgramFolder));
    } catch (...) {
    }
}

std::u16string GetMyDocumentsPath() {
    const std::string documents = platform::sys::DocumentsFolder();
    // A folder that is reported but doesn't exist counts as none, so WriteGamePath never tries to
    // create its subfolder below a missing parent.
    if (documents.empty() || !platform::sys::FolderExists(documents)) return u"";
    return FromUtf8(documents);
}

// Each shared pointer is cleared before its object is destroyed: the toolkit is unloaded,
// withdrawn and then freed, and the receiver is unbound before the network object goes. Objects
// that were never made, or were already dropped by a failed InitHall, are empty pointers, and
// resetting them does nothing.
void ReleaseObjects() {
    if (LogOn) CloseTraceLog();
    StartObjects& objects = Objects();
    if (objects.ui) GameStep("ReleaseObjects", [&] { objects.ui->Unload(); });
    Mod_EngineOper::SetUiToolkit(nullptr);
    objects.ui.reset();
    BindMsgRecvEx(nullptr);
    objects.net.reset();
    Mod_Function::WinsockGoldS().Close();
    GameStep("ReleaseObjects", [] { Mod_EngineOper::ReleaseD3D(); });
}

int32_t AnsiLen(const std::u16string& text) {
    int32_t length = 0;
    // Each UTF-16 unit is converted alone and counts 2 when its GBK form is longer than one byte,
    // so u"a中" gives 1 + 2 = 3.
    for (char16_t c : text) length += platform::text::ToGbk(std::u16string_view(&c, 1)).size() > 1 ? 2 : 1;
    return length;
}

}  // namespace Mod_Game
