// The room entry reply, the unfinished-game question and the start of a game client.
#include "hall/Mod_RecMsg.h"

#include <cmath>
#include <functional>

#include "hall/GameLink.h"
#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_CreateForm.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_RoomInfo.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Window.h"

namespace Mod_RecMsg {

namespace {

namespace rtx = platform::text;
namespace eo = Mod_EngineOper;

constexpr char kRecMsgModule[] = "Mod_RecMsg";
constexpr char16_t kNone[] = u"\u65e0";                          // 无
constexpr char16_t kStartFailed[] = u"\u542f\u52a8\u5f02\u5e38";  // 启动异常
constexpr char16_t kFullWidthMinus = u'\uFF0D';                  // －

// Each window or process step gets a call of its own. An error the trap absorbs then ends only
// that lambda, and the statements after the call still run.
void RecMsgStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kRecMsgModule, f); }

std::u16string RecNum(int64_t v) { return rtx::FromUtf8(std::to_string(v)); }

// The handlers do not check how many fields a reply has. A missing field reads as empty text here
// instead of indexing past the end of the vector.
std::u16string RecField(const Fields& f, size_t i) { return i < f.size() ? f[i] : std::u16string(); }

// The reply's port as the game client reads it: a 16-bit signed number (the two bytes as sent).
int16_t PortField(const std::u16string& text) {
    const int64_t v = rtx::ValWhole(text);
    // Both spellings of the same two bytes are accepted: 40000 becomes 0x9C40 and is returned as
    // -25536, and the text -25536 gives the same value. A number that fits neither form, such as
    // 70000, gives 0.
    if (v < -32768 || v > 65535) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// The first room (no children) with the server room id; 0 when none.
int16_t EnterableRoom(int32_t roomId) {
    const auto& rooms = Mod_Room::roominfo;
    // Entry 0 is skipped, which leaves index 0 free to mean "no room". If several entries share
    // the id, the first one wins, unlike in UnfinishedRoomIndex.
    for (size_t i = 1; i < rooms.size(); ++i)
        if (rooms[i].childNum == 0 && rooms[i].Roomid == roomId) return static_cast<int16_t>(i);
    return 0;
}

// Whether the user's gold stops the entry into room `k`; the notice ends with `ending`.
bool BelowThreshold(int16_t k, const std::u16string& ending) {
    // `k` indexes the table unchecked, so callers first rule out the 0 that EnterableRoom returns
    // for an unknown room.
    const double mins = Mod_Room::roominfo[static_cast<size_t>(k)].mins;
    // A threshold of 0 or less stops nobody, and gold equal to the threshold is enough: with mins
    // 1000, 999.5 is stopped and 1000 passes.
    if (!(mins > 0 && mins > myinfo.gold)) return false;
    // 您的金币不够房间门槛(…)，不能进入该房间！
    Services().ShowRoomMsg(u"\u60a8\u7684\u91d1\u5e01\u4e0d\u591f\u623f\u95f4\u95e8\u69db(" + rtx::CStr(mins) +
                           u")\uff0c\u4e0d\u80fd\u8fdb\u5165\u8be5\u623f\u95f4" + ending);
    return true;
}

// The program file of the game: its folder's name without ".exe" (programs have no extension).
std::u16string ProgramOf(const std::u16string& gameExe) {
    const size_t n = gameExe.size();
    // The ending is matched in any letter case, so "abc.EXE" gives "abc". The length test comes
    // first because n - 4 would wrap around for a shorter name.
    if (n >= 4 && rtx::LCase(gameExe.substr(n - 4)) == u".exe") return gameExe.substr(0, n - 4);
    return gameExe;
}

// Shared by the refusals of GetGameIp: a folder or program name that is not plain, a field that
// cannot be carried, and a process that did not start.
void StartRefused() {
    Services().ShowRoomMsg(kStartFailed + myinfo.gameFolder + u" " + myinfo.gameExe);
}

Mod_Form::FormRecord& Question() { return Mod_Form::Forms(eo::LastGameQueryForm); }

// The question window, built when it is not there yet; false when it cannot be.
bool QuestionWindow(const char* proc) {
    if (eo::LastGameQueryForm <= 0) RecMsgStep(proc, [] { Mod_CreateForm::Create_LastGameQuery(); });
    // The form number is read again because the creation above ran under the trap and may have
    // left it unset. Form numbers count from 1, so FormCount itself is still valid.
    return eo::LastGameQueryForm > 0 && eo::LastGameQueryForm <= Mod_Form::FormCount();
}

// Packs three neighbouring fields from `first` on, each closed by a semicolon: 12, host and 9000
// become "12;host;9000;". A missing field still leaves its semicolon, so the positions of the
// others hold.
std::u16string TagOf(const Fields& f, size_t first) {
    return RecField(f, first) + u";" + RecField(f, first + 1) + u";" + RecField(f, first + 2) + u";";
}

// The question about room `k`'s unfinished game shown; `place` puts its label first.
void AskAbout(const char* proc, int16_t k, bool place) {
    const RoomRecord& room = Mod_Room::roominfo[static_cast<size_t>(k)];
    // <c:255,255,255,0> … 房间的游戏还在进行,是否继续？</c>
    const std::u16string text = u"<c:255,255,255,0>" + room.parentName + room.na +
                                u"\u623f\u95f4\u7684\u6e38\u620f\u8fd8\u5728\u8fdb\u884c,\u662f\u5426\u7ee7\u7eed\uff1f</c>";
    RecMsgStep(proc, [&] { Question().Labels(2).Setcaption(text); });
    if (place) RecMsgStep(proc, [] { Mod_Function::LabelsFormat(eo::LastGameQueryForm, 2); });
    // The form's tag is the index in the room table, while the button tags written by TagOf begin
    // with the server room id. The two numbers must not be mixed up.
    RecMsgStep(proc, [&] { Question().DxForm().SetTag(RecNum(k)); });
    RecMsgStep(proc, [] { Question().DxForm().SetVisible(1); });
    eo::SelectedControlKey = u"Form" + RecNum(eo::LastGameQueryForm);
}

// The fields of the start, or none when a field cannot be carried.
std::vector<std::u16string> StartFields(int32_t roomId, const std::u16string& address, int16_t port) {
    // Room id, address and port come from the reply, the user's data from `myinfo`, and the
    // lobby's port from its own socket. `lobbyName` keeps the default of GameStart.
    GameStart s;
    s.address = address;
    s.port = port;
    s.roomId = roomId;
    s.token = myinfo.token;
    s.userId = myinfo.userId;
    s.gold = myinfo.gold;
    s.lobbyPort = Mod_Function::WinsockGoldS().LocalPort();
    // The entry 0 (empty names) when the table has no room of the id.
    const int16_t k = Mod_Room::GetRoomIndexById(roomId);
    if (k > 0 && static_cast<size_t>(k) < Mod_Room::roominfo.size()) {
        s.parentName = Mod_Room::roominfo[static_cast<size_t>(k)].parentName;
        s.roomName = Mod_Room::roominfo[static_cast<size_t>(k)].na;
    }
    s.account = myinfo.account;
    s.relationId = myinfo.relationId;
    return GameCmdFields(s);
}

}  // namespace

std::u16string GoldField(double gold) {
    // The bound keeps the cast inside int64_t, whose largest value is about 9.22e18. 1500.0 is
    // written as "1500", while 1500.5, infinities and larger values go through CStr.
    if (std::isfinite(gold) && gold == std::floor(gold) && std::fabs(gold) < 9.0e18)
        return RecNum(static_cast<int64_t>(gold));
    return rtx::CStr(gold);
}

std::vector<std::u16string> GameCmdFields(const GameStart& s) {
    std::u16string parent = s.parentName, room = s.roomName;
    // The loop takes pointers because a list of plain strings would hold copies and lose the
    // replacements. It changes the two local names, not the caller's GameStart.
    for (std::u16string* name : {&parent, &room})
        for (char16_t& c : *name)
            if (c == u'-') c = kFullWidthMinus;
    std::vector<std::u16string> f{s.address,    RecNum(s.port),  RecNum(s.roomId),  s.token,
                                  RecNum(s.userId), GoldField(s.gold), s.lobbyName, RecNum(s.lobbyPort),
                                  parent,       room,            s.account,         RecNum(s.relationId)};
    // The two names no longer contain "-" here, so a hit comes from another field, for example
    // negative gold written as "-5". The empty vector is the only sign of the refusal, and
    // GetGameIp tests for it.
    for (const std::u16string& field : f)
        if (field.find(u'-') != std::u16string::npos) return {};
    return f;
}

std::u16string GameCmdLine(const std::vector<std::u16string>& fields, bool maskToken) {
    std::u16string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += u'-';
        // Index 3 is the token's place in the order set by GameCmdFields; a change of that order
        // must be followed here. An empty token stays empty rather than masked, so the log shows
        // that it was missing.
        line += maskToken && i == 3 && !fields[i].empty() ? std::u16string(Mod_Game::kSecretMask) : fields[i];
    }
    return line;
}

int16_t UnfinishedRoomIndex(int32_t roomId) {
    const auto& rooms = Mod_Room::roominfo;
    int16_t found = 0;
    for (size_t i = 1; i < rooms.size(); ++i) {
        // Every match overwrites the one before, and only the user's last game ends the search
        // early. If entries 3, 7 and 9 have the id and 7 has the last relation id, the result is
        // 7. Without such an entry, or with no last game, it is 9.
        if (rooms[i].childNum != 0 || rooms[i].Roomid != roomId) continue;
        found = static_cast<int16_t>(i);
        if (myinfo.lastRelationId > 0 && rooms[i].id == myinfo.lastRelationId) break;
    }
    return found;
}

// Checks run from the room's threshold through the program's names to its file, and each failure
// returns before the user record changes. After that the reply either completes a pending room
// jump or starts a new process, never both.
void GetGameIp(const Fields& fields, bool checkThreshold) {
    const char* proc = "GetGameIp";
    Mod_Game::LogTrace(u"GetGameIp", kNone);
    const int32_t roomId = rtx::ValWhole32(RecField(fields, 0));
    const std::u16string address = RecField(fields, 1);
    const int16_t port = PortField(RecField(fields, 2));
    if (checkThreshold) {
        const int16_t k = EnterableRoom(roomId);
        if (k == 0) {
            // 重大错误。。。要进的房间 居然在roominfo中没找到！ roomid=
            Mod_Game::LogDebug(u"\u91cd\u5927\u9519\u8bef\u3002\u3002\u3002\u8981\u8fdb\u7684\u623f\u95f4 "
                               u"\u5c45\u7136\u5728roominfo\u4e2d\u6ca1\u627e\u5230\uff01 roomid=" + RecField(fields, 0));
            return;
        }
        if (BelowThreshold(k, u"\uff01\uff01")) return;
    }
    // The folder and program come from the room list, which arrives from outside: only a plain
    // name may become a path.
    if (myinfo.gameFolder.empty() || myinfo.gameExe.empty() || !Mod_Room::IsPlainProgramName(myinfo.gameFolder) ||
        !Mod_Room::IsPlainProgramName(myinfo.gameExe)) {
        StartRefused();
        return;
    }
    // Without a pending jump, a reply for a game that already runs is ignored. During a jump the
    // running client is the one that needs the address, so the reply goes on.
    if (Mod_Function::JumpRoomid == 0 && Mod_Function::GameRunning(myinfo.gameExe)) return;
    // The folder is appended directly, so GamesPath has to end with its separator. Folder "abc"
    // with program "abc.exe" gives "abc/abc" below it.
    const std::u16string path = Mod_Game::GamesPath + myinfo.gameFolder + u"/" + ProgramOf(myinfo.gameExe);
    if (!platform::sys::FileExists(rtx::ToUtf8(path))) {
        Services().ShowRoomMsg(path + u"\u6587\u4ef6\u627e\u4e0d\u5230\uff0c\u65e0\u6cd5\u542f\u52a8\u6e38\u620f\uff01");  // 文件找不到，无法启动游戏！
        return;
    }
    // 本地指令：JumpRoomid：
    Mod_Game::LogDebug(u"\u672c\u5730\u6307\u4ee4\uff1aJumpRoomid\uff1a" + RecNum(Mod_Function::JumpRoomid) +
                       u"tmproomid:" + RecNum(roomId) + u"ip:" + address + u"tmpport:" + RecNum(port));
    if (Mod_Function::JumpRoomid > 0) {
        if (roomId == Mod_Function::JumpRoomid) {
            myinfo.roomId = roomId;
            Mod_Function::SendJumpInfo(myinfo.gameExe, address, port);
        }
        // The jump ends with this reply even if it names another room: with JumpRoomid 12 and room
        // 15 nothing is sent and no client starts. Left set, it would make the next ordinary reply
        // count as a jump.
        Mod_Function::JumpRoomid = 0;
        Mod_Game::remarkLastGame(myinfo.relationId);
        return;
    }
    const std::vector<std::u16string> cmd = StartFields(roomId, address, port);
    if (cmd.empty()) {
        StartRefused();
        return;
    }
    Mod_Game::remarkLastGame(myinfo.relationId);
    // Kept so that a failed start can put the previous room id back.
    const int32_t startedBefore = myinfo.roomId;
    myinfo.roomId = roomId;
    // Stays negative if the start raises an error inside the trap, so that case takes the same
    // path as a failed start.
    int pid = -1;
    RecMsgStep(proc, [&] {
        // The joined line is passed as one single argument, not as twelve, and the game's own
        // folder becomes the working directory.
        pid = platform::sys::StartProcess(rtx::ToUtf8(path), {rtx::ToUtf8(GameCmdLine(cmd))},
                                          rtx::ToUtf8(Mod_Game::GamesPath + myinfo.gameFolder),
                                          platform::sys::ShowHint::Hidden);
    });
    if (pid < 0) {
        // Told, and the hall stays where the user can see it; no game of the room runs.
        myinfo.roomId = startedBefore;
        StartRefused();
        return;
    }
    if (Mod_Game::MainWindow)
        RecMsgStep(proc, [] { platform::window::ShowWindow(Mod_Game::MainWindow, platform::window::SW_MINIMIZE); });
    // Logged with the mask, which keeps the user's token out of the log; the process above got the
    // real one.
    Mod_Game::LogDebug(GameCmdLine(cmd, true));
}

// Fields 0 to 2 describe the requested room and fields 4 to 6 the unfinished game. If both ids
// agree, the entry is simply a continuation and needs no question; otherwise the window asks which
// of the two it shall be.
void chooseEnterGame(const Fields& fields) {
    const char* proc = "chooseEnterGame";
    Mod_Game::LogTrace(u"chooseEnterGame", kNone);
    if (!QuestionWindow(proc)) return;
    const int32_t requested = rtx::ValWhole32(RecField(fields, 0));
    const int32_t unfinished = rtx::ValWhole32(RecField(fields, 4));
    if (unfinished == requested) {
        // 要进的房间有未完成的游戏 则不验证门槛 roomid=
        Mod_Game::LogDebug(u"\u8981\u8fdb\u7684\u623f\u95f4\u6709\u672a\u5b8c\u6210\u7684\u6e38\u620f "
                           u"\u5219\u4e0d\u9a8c\u8bc1\u95e8\u69db roomid=" + RecField(fields, 0));
        Services().GetGameIp({RecField(fields, 0), RecField(fields, 1), RecField(fields, 2)}, false);
        return;
    }
    // 要进的房间没未完成的游戏 则验证门槛 roomid=
    Mod_Game::LogDebug(u"\u8981\u8fdb\u7684\u623f\u95f4\u6ca1\u672a\u5b8c\u6210\u7684\u6e38\u620f "
                       u"\u5219\u9a8c\u8bc1\u95e8\u69db roomid=" + RecField(fields, 0));
    const int16_t k = EnterableRoom(requested);
    if (k == 0) {
        // 重大错误。。。要进的房间 居然在roominfo中没找到 roomid=
        Mod_Game::LogDebug(u"\u91cd\u5927\u9519\u8bef\u3002\u3002\u3002\u8981\u8fdb\u7684\u623f\u95f4 "
                           u"\u5c45\u7136\u5728roominfo\u4e2d\u6ca1\u627e\u5230 roomid=" + RecField(fields, 0));
        return;
    }
    if (BelowThreshold(k, u"\uff01")) return;
    // Button 3 carries the requested room and button 1 the unfinished game. Both tags are written
    // before AskAbout shows the window, so a click finds the data of this reply.
    RecMsgStep(proc, [&] { Question().Buttons(3).SetTag(TagOf(fields, 0)); });
    RecMsgStep(proc, [&] { Question().Buttons(1).SetTag(TagOf(fields, 4)); });
    const int16_t room = UnfinishedRoomIndex(unfinished);
    if (room > 0) AskAbout(proc, room, false);
}

void LastGameTip(const Fields& fields) {
    const char* proc = "LastGameTip";
    Mod_Game::LogTrace(u"LastGameTip", kNone);
    if (!QuestionWindow(proc)) return;
    RecMsgStep(proc, [&] { Question().Buttons(1).SetTag(TagOf(fields, 0)); });
    // The window is shared with chooseEnterGame, so button 3 may still hold the room of an earlier
    // question. This notice has no requested room, and the tag is emptied.
    RecMsgStep(proc, [] { Question().Buttons(3).SetTag(u""); });
    const int16_t room = UnfinishedRoomIndex(rtx::ValWhole32(RecField(fields, 0)));
    if (room > 0) AskAbout(proc, room, true);
}

}  // namespace Mod_RecMsg
