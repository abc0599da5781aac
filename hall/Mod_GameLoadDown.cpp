// The watchdog over the launcher that works on the current game download, and the last game
// room an account entered, kept in userinfo.ini.
#include "hall/EventServices.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_Game.h"
#include "hall/MyInfo.h"
#include "client/Mod_GameLog.h"
#include "client/logins/UserinfoFile.h"
#include "launcher/LauncherMessages.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"

namespace Mod_Game {

// Starts with the empty entry 0, which the search in CheckLoadDown skips.
std::vector<LauncherWindowRecord> LauncherWindows(1);

namespace {

namespace tx = platform::text;

std::u16string WatchNum(int64_t v) { return tx::FromUtf8(std::to_string(v)); }

// Milliseconds from `then` to `now` on the wrapping 32-bit clock.
int32_t Elapsed(uint32_t now, uint32_t then) { return static_cast<int32_t>(now - then); }

// Reads myinfo.CurloadDown and the entry as they are now, so it has to be called before the two
// are cleared.
std::u16string EntryText(const LoadDownRecord& e) {
    return WatchNum(myinfo.CurloadDown) + u" " + WatchNum(e.GameId) + u" " + e.ExeName;
}

void WatchStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_Game", f); }

}  // namespace

std::vector<std::string> LauncherArguments(int16_t entry) {
    // A bad entry number makes at() throw instead of reading past the list. The parts form one
    // argument: window 4660, name "chess" and game 12 give "4660-chess-12".
    const LoadDownRecord& e = myinfo.loadDownList.at(static_cast<size_t>(entry));
    return {std::to_string(static_cast<uint64_t>(MainWindow)) + "-" + tx::ToUtf8(e.ExeName) + "-" +
            std::to_string(e.GameId)};
}

// Works as two states kept in myinfo. With no probe out, it waits for 15000 ms of silence and
// sends one; with a probe out, it waits for a beat or for 3000 ms to pass. Each call makes at most
// one move and returns, so it relies on being run repeatedly.
void CheckLoadDown() {
    WatchStep("CheckLoadDown", [] {
        // A start time of 0 means that no download is being watched; giving one up sets it back to
        // 0.
        if (myinfo.loadDownStartTime == 0) return;
        const uint32_t now = platform::sys::timeGetTime();
        if (myinfo.CurloadDown <= 0 || static_cast<size_t>(myinfo.CurloadDown) >= myinfo.loadDownList.size()) return;
        LoadDownRecord& entry = myinfo.loadDownList[static_cast<size_t>(myinfo.CurloadDown)];
        if (myinfo.loadDownProbeTime > 0) {
            // A sign of life after the probe answers it: the download goes on.
            if (Elapsed(myinfo.loadDownBeatTime, myinfo.loadDownProbeTime) > 0) {
                myinfo.loadDownProbeTime = 0;
                return;
            }
            if (Elapsed(now, myinfo.loadDownProbeTime) <= 3000) return;
            LogDebug(u"\u4e0b\u8f7d\u8d85\u65f6\uff1amyinfo.CurloadDown=" + EntryText(entry) + u" " + NowText());  // 下载超时：
            // The entry is emptied before the next one is asked for, so the queue is searched
            // without the download just given up. With nothing queued or no launcher file, the
            // watch simply stays off.
            myinfo.CurloadDown = 0;
            myinfo.loadDownStartTime = 0;
            entry.GameId = 0;
            entry.InUse = 0;
            entry.QueueTime = 0;
            myinfo.loadDownProbeTime = 0;
            const int16_t next = EventHooks().GetNextLoaddownIndex();
            if (next <= 0 || static_cast<size_t>(next) >= myinfo.loadDownList.size()) return;
            const std::string launcher = tx::ToUtf8(LauncherPath);
            if (!platform::sys::FileExists(launcher)) return;
            const std::vector<std::string> args = LauncherArguments(next);
            LogDebug(u"88\u8bf7\u6c42\u542f\u52a8\uff1a" + LauncherPath + u" " + tx::FromUtf8(args[0]) + u" " +  // 88请求启动：
                     NowText());
            Mod_Function::StartLauncher(next);
            return;
        }
        // The unsigned difference survives the clock's wrap: from 4294967290 to 10 it is 16 ms,
        // not a huge or negative number.
        if (Elapsed(now, myinfo.loadDownBeatTime) <= 15000) return;
        // The launcher is matched by game id. If none has announced itself for this game, no probe
        // goes out and the times stay as they are, so the next run tries again.
        for (size_t i = 1; i < LauncherWindows.size(); ++i) {
            if (LauncherWindows[i].gameId != entry.GameId) continue;
            LogDebug(u"\u8c8c\u4f3c\u4e0b\u8f7d\u8d85\u65f6\uff1amyinfo.CurloadDown=" + EntryText(entry) + u" " +  // 貌似下载超时：
                     NowText());
            // Beat and probe get the same time, so their difference is 0 and only a later beat
            // counts as an answer. Probed at 100000, a beat at 101000 clears the probe; with none,
            // the run at 103001 gives up, as 3001 exceeds 3000.
            myinfo.loadDownBeatTime = now;
            platform::window::PostMessage(LauncherWindows[i].hwnd, LauncherMessages::LM_HEARTBEAT,
                                          static_cast<platform::window::WPARAM>(entry.GameId),
                                          static_cast<platform::window::LPARAM>(MainWindow));
            myinfo.loadDownProbeTime = now;
            return;
        }
    });
}

void remarkLastGame(int32_t relationId) {
    LogTrace(u"remarkLastGame", u"\u65e0");  // 无
    WatchStep("remarkLastGame", [relationId] {
        if (relationId < 1) return;
        UserinfoFile file(UserPath + u"userinfo.ini");
        if (!file.Exists()) return;
        // Kept in memory before the account is looked up, so it is set even when the file has no
        // room for a new entry.
        myinfo.lastRelationId = relationId;
        // Finding the account's entry and writing it belong together: a login or a game
        // client's chip saved meanwhile is kept.
        UserinfoFile::Hold hold(file);
        const std::u16string id = WatchNum(relationId);
        // The file holds numbered groups: "num" is the count, and "username" and "lg" with the
        // same number belong to one account.
        int16_t n = tx::CInt(tx::Val(file.Get(u"num")));
        for (int16_t i = 1; i <= n; ++i) {
            const std::u16string name = file.Get(u"username" + WatchNum(i));
            if (!name.empty() && name == myinfo.account) {
                file.Write(u"lg" + WatchNum(i), id);
                return;
            }
        }
        // Reached only when no entry matched. With three accounts kept, the new one writes num =
        // 4, username4 and lg4; at ten the file is left unchanged.
        if (myinfo.account.empty() || n >= 10) return;
        n = static_cast<int16_t>(n + 1);
        file.Write(u"num", WatchNum(n));
        file.Write(u"username" + WatchNum(n), myinfo.account);
        file.Write(u"lg" + WatchNum(n), id);
    });
}

int32_t getLGameid(const std::u16string& account) {
    LogTrace(u"getLGameid", u"\u65e0");  // 无
    // 0 can stand for no kept room because remarkLastGame refuses ids below 1. It remains the
    // result when the account is empty, the file is missing or no entry matches.
    int32_t result = 0;
    WatchStep("getLGameid", [&] {
        if (account.empty()) return;
        UserinfoFile file(UserPath + u"userinfo.ini");
        if (!file.Exists()) return;
        const int16_t n = tx::CInt(tx::Val(file.Get(u"num")));
        for (int16_t i = 1; i <= n; ++i) {
            const std::u16string name = file.Get(u"username" + WatchNum(i));
            if (!name.empty() && name == myinfo.account) {
                result = tx::CLng(tx::Val(file.Get(u"lg" + WatchNum(i))));
                return;
            }
        }
    });
    return result;
}

}  // namespace Mod_Game
