/*
 * Takes the client from its command line to its end and keeps the state its session shares. Main
 * checks the arguments and the hall, starts the engine, has InitGame and InitGameUI load the skin,
 * find a port and build the windows, runs the game loop and then releases everything in a fixed
 * order. The folders and the log are set before the engine starts, and the message layouts before
 * the first connect. Once the loop runs, ConnectPoll drives a pending connection through the
 * shared connect variables until it logs in or gives up.
 */
#include "cardgame/Mod_Game.h"

#include <FreeImage.h>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/Mod_MsgFunc.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmSplash.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "netclient/Mod_MD5.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Folders.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "toolkit/core/UI_SharedState.h"

namespace Mod_Game {

namespace text = platform::text;
namespace win = platform::window;

std::u16string CmdLine;
// Either empty or exactly kCmdFieldCount entries once Main is past its check.
std::vector<std::u16string> CmdFields;
std::u16string HallExeName;
std::string HallDataPath, HallIniPath, HallUserPath, HallRootPath;
std::string GameDataPath, GameIniPath, FuPanPath;
bool ErrTrapOn = false;
std::string LogPath;
uint16_t LocalPort = 0;
platform::xml::Element UIRoot;
std::array<std::u16string, 6> ColorTags;
bool IsUnloading = false;

std::u16string ServerIp;
uint16_t ServerPort = 0;
bool IsConnecting = false;
// The clock value of ConnectPoll's latest attempt, which spaces the attempts more than a second
// apart.
uint32_t ConnectTime = 0;
// Attempts made since the last success or reset; ConnectPoll gives up when it exceeds 10.
int16_t ConnectCount = 0;
uint32_t KeepAliveCurrTime = 0;
bool CheckConnect = false, IsReconnecting = false;
int16_t ReLoginCount = 0;
bool IsInGame = false;
uint32_t ReadyDelayTime = 0, LoginHallTime = 0, JumpTime = 0;
bool IsJumpLogin = false;
bool IsExiting = false;
uint32_t ExitTime = 0;
std::u16string UserAccount;
uint16_t HallUdpPort = 0;
int32_t UserChipSetting = 0, ChipCount = 0;
uint32_t GetNewTokenTime = 0, NewTokenTime = 0;
int16_t ReconnectCount = 0;
// ResetSessionState sets the same 10 again, so a new starting value has to be changed in both
// places.
int16_t SortitionRounds = 10;
double CarryMoney = 0;
bool IsCarryCountdown = false;
uint8_t CarryCountdown = 0;
uint32_t LastRecvTime = 0;
bool IsRocket = false;
uint32_t RocketTime = 0;
bool HoldTurnTip = false;
std::vector<std::u16string> HeldTurnTipMsg;
bool bRestoredAfterLandlord = false;

namespace {

// Empty means that the platform's own program folder is used.
std::string g_programFolder;

// The program's title on its message boxes.
constexpr char16_t kTitle[] = u"tolmar";

// Has no owner window, so it also works before the main window exists.
void StartBox(const std::u16string& message) { win::MessageBox(0, message, kTitle, win::MB_OK); }

}  // namespace

// Built at the first call and the same object ever after, so it does not depend on the order in
// which globals are initialised. WinsockGold and UIXml work the same way.
NW_clsNetWork& Net() {
    static NW_clsNetWork net;
    return net;
}

platform::net::UdpSocket& WinsockGold() {
    static platform::net::UdpSocket socket;
    return socket;
}

clsOperXML& UIXml() {
    static clsOperXML xml;
    return xml;
}

void SetProgramFolder(const std::string& folder) { g_programFolder = folder; }

std::string ProgramFolder() {
    return g_programFolder.empty() ? platform::sys::ProgramFolder() : g_programFolder;
}

// Derives the paths from the program folder; the hall's folders lie two levels above it. All of
// them end in "/" except FuPanPath, so a file name can be appended directly to the others but
// needs a separator there.
void SetFolders() {
    const std::string program = ProgramFolder();
    HallDataPath = program + "/../../data/";
    HallIniPath = program + "/../../ini/";
    HallUserPath = program + "/../../user/";
    GameDataPath = program + "/data/";
    GameIniPath = program + "/ini/";
    HallRootPath = program + "/../../";
    FuPanPath = program + "/fupantmp";
}

// The command line as message boxes may show it, with the fourth field masked: "a-b-c-d-e" becomes
// "a-b-c-***-e". A shorter line or an empty fourth field is returned unchanged.
std::u16string ShownCmdLine(const std::u16string& cmdLine) {
    std::vector<std::u16string> fields = text::Split(cmdLine, u"-");
    if (fields.size() > 3 && !fields[3].empty()) fields[3] = u"***";
    return text::Join(fields, u"-");
}

void initMSG() { Mod_MsgFunc::initMSG(); }

// Returns 0 after a normal run, otherwise 1 or the code carried by a ProgramEnd. A wrong command
// line, a hall that is not running and a failed EngineInit return early; from there on every way
// out passes through the release steps at the end.
int Main(const std::u16string& argument) {
    CmdLine = text::Trim(argument);
    CmdFields.clear();
    HallExeName.clear();
    if (!CmdLine.empty()) {
        CmdFields = text::Split(CmdLine, u"-");
        // Exactly twelve fields: a "-" inside a name shifts every later field.
        if (static_cast<int>(CmdFields.size()) != kCmdFieldCount) {
            StartBox(u"\u8bf7\u4ece\u5927\u5385\u6b63\u5e38\u542f\u52a8!\uff01" + ShownCmdLine(CmdLine));
            return 1;
        }
        HallExeName = CmdFields[6] + u".exe";
    }
    // The result is taken as whether the hall's process runs. With an empty command line the name
    // is empty too, and the start is refused whatever the result.
    const bool running = Mod_MD5::Exitproc(HallExeName);
    if (!running || CmdLine.empty()) {
        StartBox(u"\u8bf7\u4ece\u5927\u5385\u6b63\u5e38\u542f\u52a8\uff01" + text::CStrBool(running) + u"\r\n" +
                 ShownCmdLine(CmdLine));
        return 1;
    }
    frmSplash::Show();
    win::PumpMessages();  // the pending messages run once, so that the splash is painted
    SetFolders();
    ReLoginCount = 0;
    KeepAliveCurrTime = 0;
    CheckConnect = false;
    IsReconnecting = false;
    LogOn = false;
    ErrTrapOn = true;
    platform::sys::SetTrapsOn(true);
    // Set before the error sink and the log folder are installed, after the folders are known.
    LogFolder = ProgramFolder();  // the error lines go to log.ostrallog beside the program
    InstallErrorSink();
    InitLogFolder();
    // The message layouts are registered before the main window's load makes the first connect.
    initMSG();
    if (!Mod_EngineOper::EngineInit()) {
        frmSplash::Unload();
        return 1;
    }
    int code = 0;
    if (!mod_QuillonEx::EngineDevice()) {
        // An engine without a device can show nothing: say so and end.
        frmSplash::Unload();
        StartBox(u"\u6e38\u620f\u5f15\u64ce\u542f\u52a8\u5931\u8d25\uff01");  // 游戏引擎启动失败！
        code = 1;
    } else {
        // Comes before InitGame, which hands the engine's device to the toolkit.
        Mod_EngineOper::InitD3D();
        bool ready = false;
        try {
            ready = InitGame();
        } catch (const ProgramEnd& end) {
            code = end.code;
        }
        frmSplash::Unload();
        if (ready) {
            frmMain::Show();
            Mod_EngineOper::SetDeskLayout();
            Mod_EngineOper::GameLoop();
        } else if (code == 0) {
            // InitGame returned false without a code of its own, which must not look like a normal
            // end.
            code = 1;
        }
    }
    // Set before anything is released, so code that checks it can tell that the end has begun.
    IsUnloading = true;
    // The toolkit and the drawing objects go first, while the window and the engine they were
    // created with still exist; the engine itself ends after both.
    ReleaseObjects();
    frmMain::Unload();
    // An engine library without its end function must not turn the end into a crash.
    platform::sys::Trap("Main", "Mod_Game", [] { mod_QuillonEx::EndEngine(); });
    frmSplash::Unload();
    return code;
}

// Prepares everything the game loop needs, and returns whether the windows could be built. The
// toolkit gets its device, window and font before the skin is loaded and before any form is
// created.
bool InitGame() {
    const win::HWND hwnd = frmMain::Handle();
    auto& init = Mod_EngineOper::Toolkit();
    const std::string font = HallDataPath + "fonts/msyh.ttf";
    init.InitDX(mod_QuillonEx::EngineDevice(), hwnd, font, u"", "");
    init.CreateFont(font, u"\u96c5\u9ed1");  // 雅黑
    Net().SetLogPath(text::FromUtf8(LogPath));
    // A skin or picture that cannot be loaded does not stop the start.
    platform::sys::Trap("InitGame", "Mod_Game", [&] {
        const std::u16string skin = Mod_Form::ReadBase64File(GameDataPath + "UI/Skin.xml");
        const auto dibs = mod_QuillonEx::GetPictureDibs(7, 111);
        // The toolkit gets a copy of the picture, separate from the bitmap in dibs, or null when
        // there is none.
        FIBITMAP* image = dibs.Images.empty() || !dibs.Images[0] ? nullptr : FreeImage_Clone(dibs.Images[0]);
        init.LoadSkinEx(u"tolmar", skin, image);
    });
    Mod_Form::SetProgramFolder(ProgramFolder());
    Mod_Form::InitFormTable();
    // Stands before InitGameUI, because it empties the room list and resets the goods and tasks.
    InitGlobals();
    Mod_Function::CreateqrTooltip();
    Mod_Function::CreateArmsCompareTips();
    frmMain::BindNetwork();
    initMSG();
    LocalPort = Mod_Function::BindLocalPort();
    // 0 means that no port was found. The user has already been told here, so Main only needs the
    // code.
    if (LocalPort == 0) {
        StartBox(u"\u67e5\u627e\u7aef\u53e3\u5931\u8d25");  // 查找端口失败
        throw ProgramEnd{1};
    }
    return InitGameUI();
}

// Reads the room, loads its layout and builds its windows. Each failure shows its own message box
// and returns false, so the caller adds none.
bool InitGameUI() {
    // Must come first: the room type read on the next line chooses both the layout file and the
    // information window.
    Mod_Room::GetRoomInfo();
    const int16_t roomType = TableRecords::MyTableInfo.RoomType;
    // Room type 1 loads tolmar.xml, 2 loads tolmar1.xml and 3 loads tolmar2.xml.
    const std::u16string suffix = roomType > 1 ? text::CStr(static_cast<int32_t>(roomType - 1)) : u"";
    const std::string file = GameDataPath + "UI/tolmar" + text::ToUtf8(suffix) + ".xml";
    UIRoot = UIXml().LoadXMLString(Mod_Form::ReadBase64File(file));
    const std::u16string failed = u"\u6e38\u620f\u542f\u52a8UI\u521d\u59cb\u5316\u5931\u8d25\uff01";  // 游戏启动UI初始化失败！
    if (!Mod_CreateForm::Create_GameForms()) {
        StartBox(failed);
        return false;
    }
    bool made = false;
    // Each room type has its own information window; a type outside 1 to 3 leaves made false and
    // ends the start.
    switch (roomType) {
    case 1:
        made = Mod_CreateForm::Create_GoldRoomInfo();
        if (!made) StartBox(u"\u91d1\u5e01\u573a" + failed);
        break;
    case 2:
        made = Mod_CreateForm::Create_ScoreRoomInfo();
        if (!made) StartBox(u"\u79ef\u5206\u573a" + failed);
        break;
    case 3:
        made = Mod_CreateForm::Create_ArenaRoomInfo();
        if (!made) StartBox(u"\u7ade\u6280\u573a" + failed);
        break;
    default:
        // 游戏启动UI初始化失败：房间类型错误！
        StartBox(u"\u6e38\u620f\u542f\u52a8UI\u521d\u59cb\u5316\u5931\u8d25\uff1a\u623f\u95f4\u7c7b\u578b\u9519\u8bef\uff01");
        break;
    }
    if (!made) return false;
    auto& names = Mod_CreateForm::FormNames;
    // Pairs each border's index in FormNames with the function that builds it, so that one loop
    // serves all four.
    struct Border {
        int16_t* member;
        bool (*create)();
    } borders[] = {{&names.BianKuangLeft, Mod_CreateForm::Create_BorderLeft},
                   {&names.BianKuangTop, Mod_CreateForm::Create_BorderTop},
                   {&names.BianKuangRight, Mod_CreateForm::Create_BorderRight},
                   {&names.BianKuangBottom, Mod_CreateForm::Create_BorderBottom}};
    for (const Border& b : borders) {
        // An index other than 0 means that the border is built already, and it is left as it is.
        if (*b.member != 0) continue;
        b.create();
        // Success is read from the index the creation stored, not from its return value.
        if (*b.member == 0) {
            StartBox(failed);
            return false;
        }
        Mod_Form::Forms(*b.member).DxForm().SetVisible(toolkit::kTrue);
        if (b.member == &names.BianKuangTop && Mod_Form::Forms(*b.member).Labels.UBound() >= 1)
            Mod_Form::Forms(*b.member).Labels(1).Setcaption(u"");
    }
    Mod_Function::GetSetting();
    UserChipSetting = GetUserChipSetting();
    // The chip count starts from the player's setting.
    ChipCount = UserChipSetting;
    Mod_Function::GetSynthesizeInfo();
    // Comes last, when the windows, the switches and the chip setting are in place.
    Mod_Function::ShowGameForm();
    return true;
}

// Gives the lists and flags their starting values, once, from InitGame. Tasks and MyGoods get a
// filler at slot 0, since Tasks is counted from 1, and a HoverCardIndex of -1 stands for no card,
// as 0 is a valid index.
void InitGlobals() {
    Mod_RecMsg::Tasks.assign(1, {});
    TableRecords::HoverCardIndex = -1;
    Mod_Function::MyGoods.assign(1, {});
    Mod_Function::ResetGoodsState();
    Mod_RecMsg::SortPage = Mod_RecMsg::SortPageCount = 1;
    HoldTurnTip = false;
    IsRocket = false;
    RocketTime = 0;
    HeldTurnTipMsg.clear();
    Mod_Function::HistoryPage = Mod_Function::HistoryPageCount = 1;
    Mod_Room::ClearRooms();
    Mod_RecMsg::TaskText.clear();
    ReadyDelayTime = 0;
    LoginHallTime = 0;
    KeepAliveCurrTime = 0;
    IsJumpLogin = false;
    IsInGame = false;
    Mod_EngineOper::FinalCardTime = 0;
    ColorTags = {u"<c:255,255,255,255>", u"<c:255,225,227,34>", u"<c:255,212,126,45>",
                 u"<c:255,48,229,30>",   u"<c:255,163,28,207>", u"<c:255,239,34,58>"};
    // The round record: its flags, its files left from an earlier run, then the written flag
    // and the count of rounds recorded.
    RoundRecord::ReportMade = RoundRecord::RoundEnded = RoundRecord::SeatsRefreshed = 0;
    Mod_Function::CleanUpFuPan();
    RoundRecord::RecordUploaded = 0;
    RoundRecord::RecordCount = 0;
}

// Puts the connection, timer and turn state back to the values it has at program start. It only
// changes variables: the socket is not closed, and the server address, the account and the chip
// setting stay. A new session variable or timer has to be added here as well, or its old value
// carries over.
void ResetSessionState() {
    IsConnecting = false;
    ConnectTime = 0;
    ConnectCount = 0;
    KeepAliveCurrTime = 0;
    CheckConnect = IsReconnecting = false;
    ReLoginCount = 0;
    ReconnectCount = 0;
    IsInGame = false;
    ReadyDelayTime = LoginHallTime = JumpTime = 0;
    IsJumpLogin = false;
    IsExiting = false;
    ExitTime = 0;
    GetNewTokenTime = NewTokenTime = 0;
    SortitionRounds = 10;
    CarryMoney = 0;
    IsCarryCountdown = false;
    CarryCountdown = 0;
    LastRecvTime = 0;
    IsRocket = false;
    RocketTime = 0;
    HoldTurnTip = false;
    HeldTurnTipMsg.clear();
    bRestoredAfterLandlord = false;
    Mod_EngineOper::OneSecondsTick = Mod_EngineOper::HundredMillisecondTick = 0;
    Mod_EngineOper::ReconnectTime = 0;
    Mod_EngineOper::NeedFlash = Mod_EngineOper::IsForeground = false;
    Mod_EngineOper::FlashTime = 0;
    Mod_EngineOper::FlashStep = 0;
    Mod_EngineOper::DealSoundId = 0;
    Mod_EngineOper::LastDeskStatus = 0;
    Mod_EngineOper::FinalCardTime = Mod_EngineOper::PrizePoolShowTime = Mod_EngineOper::PrizeRollTime = 0;
    Mod_EngineOper::PrizeRollStep = Mod_EngineOper::PrizeRollFirstDigit = 0;
    Mod_EngineOper::FaceShowTime = {};
}

// The toolkit is unloaded before the drawing device is released, and its device pointer is cleared
// in between so that nothing keeps a pointer to a released device. The network connections are
// closed last.
void ReleaseObjects() {
    Mod_EngineOper::Toolkit().Unload();
    toolkit::UI().Device = nullptr;
    Mod_Form::MutableFormOrder().clear();
    Mod_EngineOper::ReleaseD3D();
    WinsockGold().Close();
    Net().Disconnect();
}

// One step of a pending connection, without waiting: it logs in when connected, gives up after too
// many attempts, or tries again once a second has passed. It does nothing unless IsConnecting is
// set, and both success and giving up clear that flag.
void ConnectPoll() {
    if (!IsConnecting) return;
    TableInfo& t = TableRecords::MyTableInfo;
    if (Net().GetConnectState() == 7) {
        LogDebug(u"\u6210\u529f\u8fde\u63a5\u4e0a\u670d\u52a1\u5668");  // 成功连接上服务器
        IsConnecting = false;
        ConnectCount = 0;
        ConnectTime = 0;
        const std::u16string fresh = text::Trim(t.NewToken);
        // A newer token replaces the old one before the login is sent, and is then cleared so that
        // it is taken over only once.
        if (!fresh.empty() && fresh != t.Token) {
            t.Token = t.NewToken;
            t.NewToken.clear();
        }
        SendMsg().SendMsgLogin(t.MyUserId, t.Token, t.Roomid, 0);
        return;
    }
    // The unsigned difference to ConnectTime stays right when the clock wraps: from 4294967000 to
    // 800 it gives 1096, which is over the 1000 ms.
    const uint32_t now = platform::sys::timeGetTime();
    // Counts 0 to 10 still connect, so starting from 0 the eleventh attempt is the last one.
    if (ConnectCount > 10) {
        KeepAliveCurrTime = 0;
        CheckConnect = false;
        IsReconnecting = false;
        IsConnecting = false;
        Net().Disconnect();
        ConnectCount = 0;
        ConnectTime = 0;
        LogDebug(u"\u8d85\u8fc7\u6700\u5927\u6b21\u657010\u6b21,\u65ad\u5f00\u8fde\u63a5");
        // 游戏暂时无法登陆，请稍后再试！ / 连接失败
        Mod_Function::ShowGameMsg(u"\u6e38\u620f\u6682\u65f6\u65e0\u6cd5\u767b\u9646\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01");
        Mod_Function::SetGameMsgTag(u"\u8fde\u63a5\u5931\u8d25");
        return;
    }
    // Time differences as the 32-bit clock wraps.
    if (static_cast<int32_t>(now - ConnectTime) > 1000) {
        platform::sys::Trap("ConnectPoll", "Mod_Game", [] { Net().Connect(ServerIp, ServerPort, 0); });
        // Set after a failed call too, because the trap keeps the error inside; failures are
        // therefore spaced and counted like other attempts.
        ConnectTime = now;
        ++ConnectCount;
        LogDebug(u"\u7ee7\u7eed\u8fde\u63a5\u670d\u52a1\u5668");  // 继续连接服务器
    }
}

}  // namespace Mod_Game
