/*
 * Manages the queue of game downloads, which a separate launcher program carries out. A launcher
 * is started with the main window's handle, and its own window is remembered by game id; the On...
 * functions take its reports and PostAnswer replies. An offer leads to the question window, a yes
 * queues the game in myinfo.loadDownList, the package size makes that entry the running one
 * (CurloadDown), and completion or failure frees it and starts the next. What the two windows show
 * is kept in LoadDownModuleState and copied into them by the Mirror functions.
 */
#include "hall/Mod_FunctionLoadDown.h"

#include <string>
#include <vector>

#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_CreateForm.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomInfo.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/clsInterFace.h"
#include "launcher/LauncherMessages.h"
#include "netclient/Mod_MD5.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"

namespace Mod_Function {

namespace {

namespace ldtx = platform::text;
namespace ldwin = platform::window;
namespace ldeo = Mod_EngineOper;
using namespace LauncherMessages;

constexpr char kLoadDownModule[] = "Mod_Function";
constexpr char16_t kLauncherLost[] = u"launch.exe\u4e22\u5931\uff0c\u542f\u52a8\u6e38\u620f\u5931\u8d25\uff01";  // launch.exe丢失，启动游戏失败！
constexpr char16_t kPause[] = u"\u6682\u505c";  // 暂停
constexpr char16_t kGoOn[] = u"\u5f00\u59cb";   // 开始

void LoadDownStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kLoadDownModule, f); }
std::u16string LdNum(int64_t v) { return ldtx::FromUtf8(std::to_string(v)); }
uint32_t LdNow() { return platform::sys::timeGetTime(); }

bool FormBuilt(int16_t form) { return form > 0 && form <= Mod_Form::FormCount(); }

// The hooks sit in the module state and LoadDownWindows hands out a reference to them, so others
// can be put in their place; ResetLoadDown brings these back.
LoadDownWindowHooks DefaultWindowHooks() {
    LoadDownWindowHooks h;
    h.Create_loadDownQuery = Mod_CreateForm::Create_loadDownQuery;
    h.Create_LoadDownShow = Mod_CreateForm::Create_LoadDownShow;
    // The window goes back to the place its description gives, wherever the user dragged it,
    // with its controls, and becomes the hall's selection.
    h.PlaceForm = [](int16_t form) {
        // A number of 0 or below names no window, so the selection stays as it is.
        if (form <= 0) return;
        if (FormBuilt(form)) {
            const Mod_Form::FormRecord& f = Mod_Form::Forms(form);
            LoadDownStep("PlaceForm", [&] { InterFace().ControlMove(form, f.DesignLeft, f.DesignTop); });
        }
        // Being the selection also brings the window to the front in the next forms pass.
        ldeo::SelectedControlKey = u"Form" + LdNum(form);
    };
    return h;
}

// The contents are kept apart from the windows themselves, so they can be set and read before
// either window is built.
struct LoadDownModuleState {
    LoadDownQueryState query;
    LoadDownShowState show;
    LoadDownWindowHooks hooks = DefaultWindowHooks();
};
LoadDownModuleState& LdState() {
    // Made on first use, so the order of static initialisation does not matter.
    static LoadDownModuleState s;
    return s;
}

// Entry 0 is not a download: indexes count from 1, and 0 in CurloadDown means that none is
// running. An index outside the list gives a null pointer, which callers must test for.
LoadDownRecord* LdEntry(int32_t i) {
    auto& list = myinfo.loadDownList;
    if (i < 1 || static_cast<size_t>(i) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(i)];
}

// The state copied into the windows once they are built.
void MirrorQuery() {
    const int16_t form = ldeo::loadDownQueryForm;
    // Before the window is built the state just waits for a later call.
    if (!FormBuilt(form)) return;
    const LoadDownQueryState& q = LdState().query;
    LoadDownStep("loadDownQuery", [&] {
        Mod_Form::FormRecord& f = Mod_Form::Forms(form);
        f.DxForm().SetTag(q.tag);
        // The counts are tested first, so a window with fewer controls takes only what it has room
        // for.
        if (f.Buttons.UBound() >= 1) f.Buttons(1).SetTag(q.button1Tag);
        if (f.Labels.UBound() >= 2) f.Labels(2).Setcaption(q.label2);
        f.DxForm().SetVisible(q.visible ? -1 : 0);
    });
}

// To be called after a change of the show state; a field changed without it does not reach the
// window.
void MirrorShow() {
    const int16_t form = ldeo::LoadDownShowForm;
    if (!FormBuilt(form)) return;
    const LoadDownShowState& s = LdState().show;
    LoadDownStep("LoadDownShow", [&] {
        Mod_Form::FormRecord& f = Mod_Form::Forms(form);
        f.DxForm().SetTag(s.tag);
        if (f.Buttons.UBound() >= 1) f.Buttons(1).SetTag(s.button1Tag);
        if (f.Buttons.UBound() >= 2) f.Buttons(2).SetTag(s.button2Tag);
        if (f.Labels.UBound() >= 1) f.Labels(1).Setcaption(s.label1);
        if (f.Labels.UBound() >= 2) f.Labels(2).Setcaption(s.label2);
        if (f.ProgressBars.UBound() >= 1) {
            // The maximum goes in before the value, so the value is not set against the scale of
            // the previous stage.
            f.ProgressBars(1).SetMax(s.progressMax);
            f.ProgressBars(1).SetValue(s.progressValue);
        }
        f.DxForm().SetVisible(s.visible ? -1 : 0);
    });
}

// Button 2 of the list window in its pause / continue state: that skin element of button 1's
// skin, and the state as its tooltip. It stays as it was built (hidden).
void SkinPauseButton() {
    const int16_t form = ldeo::LoadDownShowForm;
    const std::u16string& state = LdState().show.button2Tag;
    if (!FormBuilt(form) || state.empty()) return;
    Mod_Form::FormRecord& f = Mod_Form::Forms(form);
    if (f.Buttons.UBound() < 2) return;
    LoadDownStep("LoadDownShow", [&] { f.Buttons(2).CreateFromSkin(f.Buttons(1).SkinName(), state); });
    LoadDownStep("LoadDownShow", [&] { f.Buttons(2).Settooltiptext(state); });
}

// With an empty tag the window belongs to no game: later progress reports no longer match it, and
// a button press merely hides it again.
void HideShowWindow() {
    LoadDownShowState& s = LdState().show;
    s.visible = false;
    s.tag.clear();
    s.button2Tag.clear();
    MirrorShow();
}

// The game id travels in the first message parameter and the answer in the second. In reply to an
// offer, 1 lets the launcher fetch the game and 2 turns it away.
void PostAnswer(ldwin::HWND launcher, int32_t gameId, int32_t answer) {
    ldwin::PostMessage(launcher, LM_UPDATE_ANSWER, static_cast<ldwin::WPARAM>(gameId),
                       static_cast<ldwin::LPARAM>(answer));
}

bool LauncherRuns() { return platform::sys::IsProgramRunning("launch.exe"); }

// "<launcher> <main window>-<program>-<game id>" for the trace.
std::u16string LauncherCmdText(int16_t entry) {
    const std::vector<std::string> args = Mod_Game::LauncherArguments(entry);
    return Mod_Game::LauncherPath + u" " + ldtx::FromUtf8(args.empty() ? std::string() : args[0]);
}

// Frees every entry of the game; the room name of the last one freed, "" when none.
std::u16string FreeEntriesOf(int32_t gameId) {
    std::u16string name;
    auto& list = myinfo.loadDownList;
    // The whole list is searched, so double entries of a game are freed together. RoomName
    // survives the freeing, which is why it can still be read afterwards.
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].GameId != gameId) continue;
        list[i].InUse = 0;
        list[i].GameId = 0;
        name = list[i].RoomName;
        myinfo.CurloadDown = 0;
    }
    return name;
}

// The running download is the game's: its launcher gave a sign of life.
bool RunningGameIs(int32_t gameId) {
    // With CurloadDown at 0 LdEntry gives null, and the answer is false for any game.
    const LoadDownRecord* e = LdEntry(myinfo.CurloadDown);
    return e && e->GameId == gameId;
}

void SignOfLife() {
    myinfo.loadDownBeatTime = LdNow();
}

// The question's tag "1:<game>:<room>:<rid>:<program>" in its five fields. The room name is
// what lies between the first two and the last two fields, so a ":" in it shifts nothing.
bool SplitQuestionTag(const std::u16string& tag, std::u16string (&f)[5]) {
    // For "1:4660:A:B:7:demo" the colons found are p1 = 1, p2 = 6, p4 = 12 and p3 = 10, so the
    // room name is "A:B", the rid "7" and the program "demo". A tag with fewer than four colons is
    // refused.
    const size_t p1 = tag.find(u':');
    if (p1 == std::u16string::npos) return false;
    const size_t p2 = tag.find(u':', p1 + 1);
    const size_t p4 = tag.rfind(u':');
    if (p2 == std::u16string::npos || p4 <= p2) return false;
    const size_t p3 = tag.rfind(u':', p4 - 1);
    if (p3 == std::u16string::npos || p3 <= p2) return false;
    f[0] = tag.substr(0, p1);
    f[1] = tag.substr(p1 + 1, p2 - p1 - 1);
    f[2] = tag.substr(p2 + 1, p3 - p2 - 1);
    f[3] = tag.substr(p3 + 1, p4 - p3 - 1);
    f[4] = tag.substr(p4 + 1);
    return true;
}

// The first hexadecimal digit of the game id (as a 32-bit pattern) is "1".
bool HexStartsWithOne(int32_t gameId) {
    // Unsigned, so a negative id is taken by its bit pattern. 4660 is hexadecimal 1234 and goes
    // 4660, 291, 18, 1, which gives true; 8192 is hexadecimal 2000 and ends at 2, which gives
    // false.
    uint32_t v = static_cast<uint32_t>(gameId);
    if (v == 0) return false;
    while (v >= 16) v /= 16;
    return v == 1;
}

void LoadDownNotice(const std::u16string& text) { LoadDownStep("ShowRoomMsg", [&] { Services().ShowRoomMsg(text); }); }

}  // namespace

LoadDownQueryState& LoadDownQuery() { return LdState().query; }
LoadDownShowState& LoadDownShow() { return LdState().show; }
LoadDownWindowHooks& LoadDownWindows() { return LdState().hooks; }

// Brings back the default hooks as well. The launcher list starts with one blank record because
// its searches begin at index 1.
void ResetLoadDown() {
    LdState() = LoadDownModuleState{};
    Mod_Game::LauncherWindows.assign(1, Mod_Game::LauncherWindowRecord{});
}

// Gives the reason that OnUpdateFailed puts behind the game's name; a code outside 0 to 5 reads as
// unknown.
std::u16string UpdateErrorText(int32_t code) {
    switch (code) {
        case 0: return u"\u53c2\u6570\u9519\u8bef";  // 参数错误
        case 1: return u"\u7f51\u7edc\u8fde\u63a5\u5931\u8d25";  // 网络连接失败
        case 2: return u"\u591a\u6b21\u5c1d\u8bd5\u5931\u8d25";  // 多次尝试失败
        case 3: return u"\u81ea\u8eab\u88ab\u9632\u706b\u5899\u7c7b\u8f6f\u4ef6\u963b\u6b62\u8bbf\u95ee\u7f51\u7edc";  // 自身被防火墙类软件阻止访问网络
        case 4: return u"\u786c\u76d8\u7a7a\u95f4\u4e0d\u8db3";  // 硬盘空间不足
        case 5: return u"\u6587\u4ef6\u5bf9\u8c61\u6b63\u5728\u8fd0\u884c\u4e2d";  // 文件对象正在运行中
        default: return u"\u672a\u77e5";  // 未知
    }
}

// Picks the waiting entry with the earliest QueueTime, or 0 when nothing waits, and on the way
// frees entries marked in use without a game id. QueueTimes of 500, 300 and 300 in entries 1 to 3
// give entry 2.
int16_t GetNextLoaddownIndex() {
    int16_t best = 0;
    LoadDownStep("GetNextLoaddownIndex", [&] {
        auto& list = myinfo.loadDownList;
        int32_t bestTime = 0;
        const size_t last = list.size() - 1;
        // Finds the first usable entry, so the comparison in the second loop starts from a real
        // time and not from the initial 0.
        for (size_t i = 1; i <= last; ++i) {
            if (list[i].GameId > 0 && list[i].InUse != 0) {
                best = static_cast<int16_t>(i);
                bestTime = list[i].QueueTime;
                break;
            }
            if (list[i].InUse != 0) list[i].InUse = 0;
        }
        if (best == 0) return;
        for (size_t i = static_cast<size_t>(best) + 1; i <= last; ++i) {
            if (list[i].GameId > 0 && list[i].InUse != 0) {
                // The strict comparison leaves equal times with the lower index.
                if (list[i].QueueTime < bestTime) {
                    best = static_cast<int16_t>(i);
                    bestTime = list[i].QueueTime;
                }
            } else if (list[i].InUse != 0) {
                list[i].InUse = 0;
            }
        }
    });
    return best;
}

// 0 can mean not found because entries count from 1.
int16_t FindLoadDown(int32_t gameId) {
    const auto& list = myinfo.loadDownList;
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i].GameId == gameId && list[i].InUse != 0) return static_cast<int16_t>(i);
    return 0;
}

// Puts a game in the list and returns its index, or 0 when it is refused. It does not look for an
// entry the game already has; OnUpdateOffer opens the question only after FindLoadDown has found
// none.
int16_t QueueLoadDown(uint8_t kind, int32_t gameId, const std::u16string& roomName, int32_t rid,
                      const std::u16string& exeName) {
    // The program name reaches a folder, a program and the launcher's argument.
    if (gameId <= 0 || !Mod_Room::IsPlainProgramName(exeName)) return 0;
    auto& list = myinfo.loadDownList;
    size_t slot = 0;
    // A freed slot is used before the list grows, so the position in the list says nothing about
    // the order of waiting; QueueTime does.
    for (size_t i = 1; i < list.size(); ++i)
        if (list[i].InUse == 0) {
            slot = i;
            break;
        }
    if (slot == 0) {
        // The index is returned as int16_t. A list of 32767 records may still grow, which gives
        // index 32767; a longer one may not.
        if (list.size() > 32767) return 0;
        list.emplace_back();
        slot = list.size() - 1;
    }
    LoadDownRecord& e = list[slot];
    e.InUse = -1;
    e.Kind = kind;
    e.GameId = gameId;
    e.RoomName = roomName;
    e.Rid = rid;
    e.ExeName = exeName;
    e.QueueTime = static_cast<int32_t>(LdNow());
    return static_cast<int16_t>(slot);
}

// Returns 0 for a game without a remembered launcher; callers then start one or send no answer.
ldwin::HWND LauncherWindowOf(int32_t gameId) {
    const auto& l = Mod_Game::LauncherWindows;
    for (size_t i = 1; i < l.size(); ++i)
        if (l[i].gameId == gameId) return l[i].hwnd;
    return 0;
}

// Handle 0 is turned down at once, because blanked records in the list could match it.
bool IsKnownLauncherWindow(ldwin::HWND hwnd) {
    if (hwnd == 0) return false;
    const auto& l = Mod_Game::LauncherWindows;
    for (size_t i = 1; i < l.size(); ++i)
        if (l[i].hwnd == hwnd) return true;
    return false;
}

// Keeps one record per game: when a new launcher reports for a game, the old handle is replaced.
// An empty list first gets the unused record 0.
void RememberLauncherWindow(int32_t gameId, ldwin::HWND hwnd) {
    auto& l = Mod_Game::LauncherWindows;
    if (l.empty()) l.emplace_back();
    for (size_t i = 1; i < l.size(); ++i)
        if (l[i].gameId == gameId) {
            l[i].hwnd = hwnd;
            return;
        }
    l.push_back({hwnd, gameId});
}

// The record is blanked in place and not erased, so the list keeps its length and the other
// records their positions.
void ClearLauncherWindow(int32_t gameId) {
    auto& l = Mod_Game::LauncherWindows;
    for (size_t i = 1; i < l.size(); ++i)
        if (l[i].gameId == gameId) {
            l[i] = Mod_Game::LauncherWindowRecord{};
            return;
        }
}

bool StartLauncher(int16_t entry) {
    const LoadDownRecord* e = LdEntry(entry);
    return e && StartLauncherFor(e->ExeName, e->GameId);
}

bool StartLauncherFor(const std::u16string& exeName, int32_t gameId) {
    // The program name reaches the launcher's argument, which is split at "-".
    if (!Mod_Room::IsPlainProgramName(exeName)) return false;
    // Main window 1234, program demo and game 77 give the single argument "1234-demo-77".
    const std::string argument = std::to_string(static_cast<int64_t>(Mod_Game::MainWindow)) + "-" +
                                 ldtx::ToUtf8(exeName) + "-" + std::to_string(gameId);
    // Starts at -1, so a start that ends in a trapped error counts as failed and brings up the
    // notice as well.
    int pid = -1;
    LoadDownStep("StartLauncher", [&] {
        pid = platform::sys::StartProcess(ldtx::ToUtf8(Mod_Game::LauncherPath), {argument}, {},
                                          platform::sys::ShowHint::Minimised);
    });
    if (pid >= 0) return true;
    LoadDownNotice(kLauncherLost);
    return false;
}

// Starts the launcher for the game that has waited longest. CurloadDown stays untouched here;
// OnPackageSize sets it once the size is reported. Nothing is started while the hall is being
// left.
void StartNextLoadDown(const std::u16string& trace) {
    if (Mod_Room::RoomExiting) return;
    const int16_t next = GetNextLoaddownIndex();
    if (next <= 0) return;
    // A missing launcher file ends the attempt without a notice, and the entry stays in the list.
    if (!platform::sys::FileExists(ldtx::ToUtf8(Mod_Game::LauncherPath))) return;
    Mod_Game::LogDebug(trace + LauncherCmdText(next) + u" " + Mod_Game::NowText());
    StartLauncher(next);
}

// Answers the question described by the state's tag. Whatever the button, and even when the tag
// does not split, the question ends hidden with its tags empty, so a second press has nothing left
// to answer.
void loadDownQuery_ButtonClick(int16_t button) {
    const char* proc = "loadDownQuery_ButtonClick";
    Mod_Game::LogTrace(u"loadDownQuery_ButtonClick  bindex = " + LdNum(button), u"\u65e0");  // 无
    LoadDownQueryState& q = LdState().query;
    std::u16string f[5];
    if (!q.tag.empty() && SplitQuestionTag(q.tag, f)) {
        if (button == 1) {
            LoadDownStep(proc, [&] {
                // A kind outside 0 to 255 is queued as 0 instead of being cut down to a byte.
                const int64_t kind = ldtx::ValWhole(f[0]);
                const int32_t gameId = ldtx::ValWhole32(f[1]);
                // A game that cannot be queued (no usable id or program name) is not fetched.
                if (QueueLoadDown(kind >= 0 && kind <= 255 ? static_cast<uint8_t>(kind) : 0, gameId, f[2],
                                  ldtx::ValWhole32(f[3]), f[4]) == 0)
                    return;
                const ldwin::HWND launcher = LauncherWindowOf(gameId);
                if (!launcher) return;
                // Another download counts as running only with both signs, a launcher process and
                // a marked entry. The launcher that is asking can itself be that process, so the
                // first sign alone would not do.
                if (!(LauncherRuns() && myinfo.CurloadDown != 0)) {
                    PostAnswer(launcher, gameId, 1);
                } else {
                    // Another download runs: this one waits for its turn and its launcher goes.
                    PostAnswer(launcher, gameId, 2);
                    // The game stays queued, so StartNextLoadDown can later start a new launcher
                    // for it, whose window is then remembered afresh.
                    ClearLauncherWindow(gameId);
                }
            });
        } else if (button == 3) {
            LoadDownStep(proc, [&] {
                const int32_t gameId = ldtx::ValWhole32(f[1]);
                const ldwin::HWND launcher = LauncherWindowOf(gameId);
                if (!launcher) return;
                // Without a launcher process there is nobody to answer; the remembered window is
                // dropped either way.
                if (LauncherRuns()) PostAnswer(launcher, gameId, 2);
                ClearLauncherWindow(gameId);
            });
        }
    }
    q.visible = false;
    q.tag.clear();
    q.button1Tag.clear();
    MirrorQuery();
}

// Works on the game and the launcher window that OnPackageSize put into the tags. Button 1 gives
// up that download and moves on to the next queued game.
void LoadDownShow_ButtonClick(int16_t button) {
    const char* proc = "LoadDownShow_ButtonClick";
    Mod_Game::LogTrace(u"LoadDownShow_ButtonClick  bindex = " + LdNum(button), u"\u65e0");  // 无
    LoadDownShowState& s = LdState().show;
    const int32_t gameId = ldtx::ValWhole32(s.tag);
    // A tag without a positive game id leaves no download to act on, so the window just closes.
    if (gameId < 1) {
        HideShowWindow();
        return;
    }
    // The launcher's window handle is kept in the tag as decimal text.
    const int64_t launcher = ldtx::ValWhole(s.button1Tag);
    if (button == 1) {
        LoadDownStep(proc, [&] {
            ClearLauncherWindow(gameId);
            auto& list = myinfo.loadDownList;
            // The entry has to be freed before StartNextLoadDown runs below; otherwise the
            // abandoned game could be picked again at once.
            for (size_t i = 1; i < list.size(); ++i)
                if (list[i].GameId == gameId) {
                    list[i].InUse = 0;
                    list[i].GameId = 0;
                    break;
                }
            myinfo.CurloadDown = 0;
            if (launcher > 0) PostAnswer(static_cast<ldwin::HWND>(launcher), gameId, 2);
        });
        HideShowWindow();
        StartNextLoadDown(u"99\u8bf7\u6c42\u542f\u52a8\uff1a");  // 99请求启动：
    } else if (button == 2 && launcher > 0) {
        if (s.button2Tag == kPause) {
            PostAnswer(static_cast<ldwin::HWND>(launcher), gameId, 1);
            s.button2Tag = kGoOn;
        } else if (s.button2Tag == kGoOn) {
            PostAnswer(static_cast<ldwin::HWND>(launcher), gameId, 4);
            s.button2Tag = kPause;
        }
        MirrorShow();
        SkinPauseButton();
    }
}

void CheckLoadDownQueryTimeout() {
    const LoadDownQueryState& q = LdState().query;
    // Without a time in the tag there is no moment to count from.
    if (!q.visible || q.button1Tag.empty()) return;
    const uint32_t shownAt = static_cast<uint32_t>(ldtx::ValWhole(q.button1Tag));
    // The unsigned subtraction stays right when the millisecond clock wraps: shown at 4294967000
    // and now at 10000 gives 10296, which is past the limit. Running out of time counts as button
    // 3, a refusal.
    if (static_cast<int32_t>(LdNow() - shownAt) >= 10000) loadDownQuery_ButtonClick(3);
}

// Until this has run for a game, LauncherWindowOf gives 0 for it, and the functions below have no
// window to answer.
void OnLauncherHwnd(int32_t gameId, ldwin::HWND launcher) {
    Mod_Game::LogDebug(u"******** \u83b7\u53d6\u53e5\u67c4 lauchWnd= " + LdNum(launcher) + u" " + LdNum(gameId));  // 获取句柄
    RememberLauncherWindow(gameId, launcher);
}

// An offer goes one of four ways. The running game, or a queued one while nothing runs, is told to
// go on, or gets a new launcher when no window is known. A queued game while another is marked
// running takes over from it. A game not queued leads to the question, but only if it is the one
// in the user's record.
void OnUpdateOffer(int32_t gameId, int32_t version) {
    Mod_Game::LogDebug(u"******** \u9700\u8981\u4e0b\u8f7d: " + LdNum(myinfo.CurloadDown) + u" " + LdNum(myinfo.gameId) +  // 需要下载:
                       u" " + LdNum(gameId) + u" " + LdNum(version));
    const int16_t running = myinfo.CurloadDown;
    const LoadDownRecord* cur = LdEntry(running);
    if (running > 0 && cur)
        Mod_Game::LogDebug(u"******\u6b63\u5728\u4e0b\u8f7d\uff1a" + LdNum(cur->GameId) + u" " + cur->ExeName);  // 正在下载：
    // A start from one of these paths: its line names the launcher's command.
    auto start = [](const std::u16string& trace, int16_t entry) {
        Mod_Game::LogDebug(trace + u" " + LauncherCmdText(entry) + u" " + Mod_Game::NowText());
        StartLauncher(entry);
    };
    if (running > 0 && cur && cur->InUse != 0 && cur->GameId == gameId) {
        Mod_Game::LogDebug(u"******** \u662f\u5f53\u524d\u6b63\u5728\u4e0b\u8f7d\u3002\u3002");  // 是当前正在下载。。
        const ldwin::HWND launcher = LauncherWindowOf(gameId);
        if (launcher) {
            PostAnswer(launcher, gameId, 1);
            // 默认发送下载请求。。。 下载版本：
            Mod_Game::LogDebug(u"\u9ed8\u8ba4\u53d1\u9001\u4e0b\u8f7d\u8bf7\u6c42\u3002\u3002\u3002 \u4e0b\u8f7d\u7248\u672c\uff1a"
                               u"lParam= " + LdNum(version) + u" " + LdNum(gameId) + u" " + LdNum(gameId) + u" " +
                               Mod_Game::NowText());
        } else {
            start(u"00\u8bf7\u6c42\u542f\u52a8(\u51fa\u9519\u624d\u4f1a\u51fa\u73b0)\uff1a", running);  // 00请求启动(出错才会出现)：
        }
        return;
    }
    const int16_t queued = FindLoadDown(gameId);
    if (queued > 0) {
        Mod_Game::LogDebug(u"******** \u5df2\u7ecf\u5728\u5217\u8868\u91cc\u9762\u54af\u3002\u3002 " + LdNum(queued));  // 已经在列表里面咯。。
        if (running == 0) {
            const ldwin::HWND launcher = LauncherWindowOf(gameId);
            if (launcher) PostAnswer(launcher, gameId, 1);
            else start(u"77\u8bf7\u6c42\u542f\u52a8\uff1a", queued);  // 77请求启动：
            return;
        }
        // Another download is marked running although this game's launcher asks: that mark is
        // given up and this game goes on.
        Mod_Game::LogDebug(u"********  \u4e25\u91cd\u9519\u8bef\uff0c\u5728\u4e0b\u8f7d\u4f46\u662f\u5217\u8868\u4e2d\u6ca1\u5bf9\u5e94\u4e0a ");  // 严重错误，在下载但是列表中没对应上
        start(u"07\u8bf7\u6c42\u542f\u52a8\uff1a", queued);  // 07请求启动：
        // The marked entry cannot be the queued one, because that case has already returned above,
        // so freeing it leaves this game's entry in place.
        if (LoadDownRecord* marked = LdEntry(running)) {
            marked->InUse = 0;
            marked->GameId = 0;
        }
        myinfo.CurloadDown = 0;
        myinfo.loadDownStartTime = 0;
        myinfo.loadDownProbeTime = 0;
        return;
    }
    // For a game that is neither queued nor the one in the user's record, the user is not asked.
    if (gameId != myinfo.gameId) return;
    LoadDownModuleState& st = LdState();
    // The window is built for its first question; window number 0 means that it does not exist
    // yet.
    if (ldeo::loadDownQueryForm == 0) LoadDownStep("OnUpdateOffer", [&] { st.hooks.Create_loadDownQuery(); });
    // loadDownQuery_ButtonClick takes this tag apart again, so the order of the fields must match
    // SplitQuestionTag. The leading 1 becomes the kind of the queued entry.
    st.query.tag = u"1:" + LdNum(gameId) + u":" + myinfo.roomName + u":" + LdNum(myinfo.roomRid) + u":" + myinfo.gameFolder;
    st.query.visible = true;
    // The program is looked for in a folder of its own name: gameFolder demo gives demo/demo under
    // GamesPath. The result only chooses the wording of the question, and an empty folder name
    // counts as not installed.
    const std::string program =
        ldtx::ToUtf8(Mod_Game::GamesPath + myinfo.gameFolder + u"/" + myinfo.gameFolder);
    const bool installed = !myinfo.gameFolder.empty() && platform::sys::FileExists(program);
    st.query.label2 = myinfo.roomName + (installed ? u"\u9700\u8981\u66f4\u65b0\uff0c\u662f\u5426\u4e0b\u8f7d\uff1f"  // 需要更新，是否下载？
                                                   : u"\u672a\u5b89\u88c5\uff0c\u662f\u5426\u4e0b\u8f7d\uff1f");  // 未安装，是否下载？
    // The time of showing in milliseconds, from which CheckLoadDownQueryTimeout counts.
    st.query.button1Tag = LdNum(LdNow());
    MirrorQuery();
    LoadDownStep("OnUpdateOffer", [&] { st.hooks.PlaceForm(ldeo::loadDownQueryForm); });
    // The question takes the place of a list window still shown for the same game.
    if (st.show.visible && ldtx::ValWhole32(st.show.tag) == gameId) HideShowWindow();
}

// The reported size marks the beginning of a download: the queued entry becomes the running one
// and the list window is filled in. A game without an entry in use is ignored.
void OnPackageSize(int32_t gameId, int32_t size) {
    Mod_Game::LogDebug(u"******** \u6587\u4ef6\u5927\u5c0f: " + LdNum(myinfo.CurloadDown) + u" " + LdNum(myinfo.gameId) +  // 文件大小:
                       u" " + LdNum(gameId) + u" " + LdNum(size) + u" " + Mod_Game::NowText());
    int16_t shown = 0;
    auto& list = myinfo.loadDownList;
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].GameId != gameId || list[i].InUse == 0) continue;
        list[i].PackSize = size;
        // With several entries of the game the last one found becomes the running one, and shown
        // names the same entry.
        myinfo.CurloadDown = static_cast<int16_t>(i);
        SignOfLife();
        myinfo.loadDownProbeTime = 0;
        // Copied from the sign of life just given, so the start and the first beat carry the same
        // time.
        myinfo.loadDownStartTime = myinfo.loadDownBeatTime;
        shown = static_cast<int16_t>(i);
    }
    if (shown == 0) return;
    Mod_Game::LogDebug(u"\u6587\u4ef6\u5927\u5c0f:tmpIndex=" + LdNum(shown) + u" " + list[static_cast<size_t>(shown)].RoomName);  // 文件大小:
    LoadDownModuleState& st = LdState();
    if (ldeo::LoadDownShowForm == 0) LoadDownStep("OnPackageSize", [&] { st.hooks.Create_LoadDownShow(); });
    st.show.label1 = u"\u6e38\u620f\u4e0b\u8f7d";  // 游戏下载
    st.show.tag = LdNum(gameId);
    st.show.label2 = list[static_cast<size_t>(shown)].RoomName;
    // From here the bar counts up to the package size; OnUnpackProgress later switches it to
    // percent.
    st.show.progressMax = size;
    st.show.progressValue = 0;
    st.show.button2Tag = kPause;
    // Without a known launcher window the buttons would have nobody to address, so the state is
    // filled in but the window is not made visible here.
    const ldwin::HWND launcher = LauncherWindowOf(gameId);
    if (launcher) {
        st.show.button1Tag = LdNum(launcher);
        st.show.visible = true;
    }
    MirrorShow();
    SkinPauseButton();
    if (launcher) LoadDownStep("OnPackageSize", [&] { st.hooks.PlaceForm(ldeo::LoadDownShowForm); });
}

// Each report refreshes the beat time, but only one for the running game clears the probe time.
void OnDownloadProgress(int32_t gameId, int32_t bytes) {
    SignOfLife();
    if (RunningGameIs(gameId)) myinfo.loadDownProbeTime = 0;
    LoadDownShowState& s = LdState().show;
    // The tag holds the game id in decimal, so the two are compared as text. A report for another
    // game leaves the bar alone.
    if (!s.visible || s.tag != LdNum(gameId)) return;
    s.progressValue = bytes;
    MirrorShow();
}

void OnUnpackProgress(int32_t gameId, int32_t percent) {
    SignOfLife();
    if (RunningGameIs(gameId)) myinfo.loadDownProbeTime = 0;
    LoadDownShowState& s = LdState().show;
    if (!s.visible || s.tag != LdNum(gameId)) return;
    s.label1 = u"\u6e38\u620f\u5b89\u88c5";  // 游戏安装
    // The value is now a percentage, so the maximum must change with it: 40 means 40 of 100 and no
    // longer 40 of the package size.
    s.progressMax = 100;
    s.progressValue = percent;
    MirrorShow();
}

void OnHeartbeat(int32_t gameId, ldwin::HWND sender) {
    Mod_Game::LogDebug(u"******** \u5fc3\u8df3: " + LdNum(gameId) + u" " + LdNum(sender) + u" " +  // 心跳:
                       LdNum(Mod_Game::MainWindow) + u" " + Mod_Game::NowText());
    // Only a launcher window this client knows is answered.
    if (sender != Mod_Game::MainWindow && IsKnownLauncherWindow(sender))
        ldwin::PostMessage(sender, LM_HEARTBEAT, static_cast<ldwin::WPARAM>(gameId), static_cast<ldwin::LPARAM>(sender));
    // A beat for a game other than the running one can be answered above but does not count as a
    // sign of life for the download.
    if (myinfo.CurloadDown > 0 && RunningGameIs(gameId)) {
        SignOfLife();
        myinfo.loadDownProbeTime = 0;
    }
}

// The launcher window, the list window and the entry are cleared before the next start, so the
// finished game is not picked again. The name from the freed entry is kept for the notice.
void OnUpdateDone(int32_t gameId) {
    Mod_Game::LogDebug(u"******** \u4e0b\u8f7d\u5b8c\u6bd5:" + LdNum(myinfo.CurloadDown) + u" " + LdNum(myinfo.gameId) + u" " +  // 下载完毕:
                       LdNum(gameId) + u" 0 " + Mod_Game::NowText());
    ClearLauncherWindow(gameId);
    if (LdState().show.tag == LdNum(gameId)) HideShowWindow();
    const std::u16string name = FreeEntriesOf(gameId);
    // While the hall is being left the game is still taken off the list, but nothing is announced,
    // entered or started.
    if (Mod_Room::RoomExiting) return;
    // Only these game ids lead to a notice or into a room; the next download is started for any
    // id.
    if (HexStartsWithOne(gameId)) {
        // The game in the user's record goes straight on to entering its room, unless its program
        // is still running. A different game only gets a notice that it is ready.
        if (gameId == myinfo.gameId && !myinfo.gameExe.empty()) {
            if (Mod_MD5::Exitproc(myinfo.gameExe))
                LoadDownNotice(u"\u60a8\u5df2\u7ecf\u5728\u6e38\u620f\u4e2d\uff0c\u8bf7\u5148\u9000\u51fa\u6b63\u5728\u8fdb\u884c\u7684\u6e38\u620f\uff0c\u518d\u5f00\u59cb\u65b0\u6e38\u620f\uff01\uff01");  // 您已经在游戏中，请先退出正在进行的游戏，再开始新游戏！！
            else
                LoadDownStep("OnUpdateDone", [] { Mod_Room::SendRoomEnter(myinfo.roomRid); });
        } else if (gameId != myinfo.gameId) {
            LoadDownNotice(name + u"\u4e0b\u8f7d\u5b8c\u6bd5");  // 下载完毕
        }
    }
    StartNextLoadDown(u"**\u8bf7\u6c42\u542f\u52a8\uff1a");  // **请求启动：
}

// A failure frees the entry just as completion does, so the game is not tried again by itself. If
// it had no entry, the name is empty and the notice starts with the error wording.
void OnUpdateFailed(int32_t gameId, int32_t code) {
    Mod_Game::LogDebug(u"******** \u4e0b\u8f7d\u51fa\u9519: " + LdNum(myinfo.CurloadDown) + u" " + LdNum(myinfo.gameId) +  // 下载出错:
                       u" " + LdNum(gameId) + u" " + LdNum(code));
    ClearLauncherWindow(gameId);
    const std::u16string name = FreeEntriesOf(gameId);
    LoadDownNotice(name + u"\u4e0b\u8f7d\u51fa\u9519\uff1a" + UpdateErrorText(code));  // 下载出错：
    StartNextLoadDown(u"\u8bf7\u6c42\u542f\u52a8\uff1a ");  // 请求启动：
}

}  // namespace Mod_Function
