// The message log under the left seat and the game message box as a user meets them, against the
// game-server peer: a rose the player lacks from the seat menu, an own phrase echoed by the server and a
// second one too soon after it, a face of the right seat, a red and a green server line; a notice
// scrolling on the strip; the box of a successful report and its OK. The peer's own messages go
// out in its order; the chat, notices and the report's answer are pushed through its connection.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tests/tools/tolmar/TolmarSession.h"
#include "tools/gamepeer/GameExtraMessages.h"

// A namespace of its own: the session tests compile together in one batch.
namespace tolmar_message_session {

using qxtest::TolmarSession;

// Where the pointer rests between clicks: over the bare table, clear of every window checked.
constexpr int kRestX = 250, kRestY = 440;

using Picture = qxtest::OwnedShot;
using Box = qxtest::TableBox;

constexpr Box kLog{16, 436, 196, 96};        // text box 1 of "聊天排行区", under the left seat
constexpr Box kPhrases{344, 130, 430, 290};  // "短语表情"
constexpr Box kStrip{250, 162, 500, 30};     // the scrolling notice strip
constexpr Box kGameMsg{352, 284, 320, 160};  // "客户端提示"
constexpr int kPhrasesTabX = 790 + 110 + 20, kTabsY = 434 + 8 + 8;
constexpr int kFirstPhraseX = 354 + 10 + 60, kFirstPhraseY = 250 + 32 + 5;

// The count of pixels of `shot` whose colour is mostly `channel` (FI_RGBA_RED or FI_RGBA_GREEN).
int Coloured(FIBITMAP* shot, int channel) {
    const int w = static_cast<int>(FreeImage_GetWidth(shot)), h = static_cast<int>(FreeImage_GetHeight(shot));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* row = FreeImage_GetScanLine(shot, y);
        for (int x = 0; x < w; ++x) {
            const BYTE* p = row + 3 * x;
            bool strong = p[channel] > 160;
            for (int c : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE})
                if (c != channel && p[c] > 80) strong = false;
            n += strong;
        }
    }
    return n;
}

class MessageSession : public ::testing::Test {
protected:
    void Start() { ASSERT_NO_FATAL_FAILURE(qxtest::OpenDealtTable(server_, s_, 7, kRestX, kRestY, &wx_, &wy_)); }
    void Click(int x, int y, int button = 1) {
        const std::string b = std::to_string(button);
        ASSERT_EQ(s_.Xdotool({"mousemove", std::to_string(wx_ + x), std::to_string(wy_ + y), "sleep", "0.2", "mousedown", b,
                              "sleep", "0.1", "mouseup", b, "sleep", "0.1"}),
                  0);
        if (button == 1) Rest();
    }
    void Rest() { ASSERT_EQ(s_.Xdotool({"mousemove", std::to_string(wx_ + kRestX), std::to_string(wy_ + kRestY)}), 0); }
    Picture Shot(Box b) { return Picture(s_.Shot(wx_ + b.x, wy_ + b.y, b.w, b.h)); }
    // The box once `ready` holds and it has stayed the same for 500 ms; null after 15 s.
    Picture Settled(Box b, const std::function<bool(FIBITMAP*)>& ready) {
        Picture last;
        auto since = std::chrono::steady_clock::now();
        Picture got(s_.WaitShot(wx_ + b.x, wy_ + b.y, b.w, b.h, [&](FIBITMAP* now) {
            const auto at = std::chrono::steady_clock::now();
            if (!ready(now) || !last || qxtest::DifferingPixels(last.get(), now) != 0) {
                last.reset(FreeImage_Clone(now));
                since = at;
                return false;
            }
            return at - since >= std::chrono::milliseconds(500);
        }, 15000));
        if (!got) qxtest::KeepSessionShot(Shot({0, 0, 1024, 728}).get(), "unsettled_" + std::to_string(b.x) + "_" + std::to_string(b.y) + ".png");
        return got;
    }
    Picture Changed(Box b, FIBITMAP* before) {
        return Settled(b, [before](FIBITMAP* now) { return qxtest::DifferingPixels(before, now) > 20; });
    }
    // The phrases window opened by its tab; its first phrase clicked.
    // The phrase's click falls between *before and *after.
    void SayFirstPhrase(std::chrono::steady_clock::time_point* before, std::chrono::steady_clock::time_point* after) {
        Picture closed = Shot(kPhrases);
        Click(kPhrasesTabX, kTabsY);
        ASSERT_TRUE(Changed(kPhrases, closed.get())) << "tab 3 showed no phrases";
        *before = std::chrono::steady_clock::now();
        Click(kFirstPhraseX, kFirstPhraseY);
        *after = std::chrono::steady_clock::now();
    }
    int Received(int big, int small) const {
        int n = 0;
        for (const auto& e : server_.Log()) n += !e.sent && e.big == big && e.small == small;
        return n;
    }
    void Send(int big, int small, const std::string& body) { server_.Push({PeerAction::Send(big, small, body)}); }

    GamePeer server_;
    TolmarSession s_;
    int wx_ = 0, wy_ = 0;
};

// Every kind of log line, in its colour, under the left seat; the strip's notice; the game
// message box and its OK.
TEST_F(MessageSession, LogLinesStripAndGameMessageBox) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The seat menu's rose with no rose to give (kind 2).
    Picture empty = Shot(kLog);
    const Box menu{42, 344, 90, 92};  // opened at the pointer, clear of the message log below
    Picture noMenu = Shot(menu);
    Click(menu.x, menu.y, 3);
    Rest();
    ASSERT_TRUE(Changed(menu, noMenu.get())) << "no seat menu";
    Click(menu.x + 22 + 20, menu.y + 62 + 8);
    Picture reminder = Changed(kLog, empty.get());
    ASSERT_TRUE(reminder) << "no line for the rose";

    // An own phrase (kind 0) when the server echoes it; a second one at once is refused (kind 1).
    std::chrono::steady_clock::time_point firstBefore, firstAfter, secondBefore, secondAfter;
    ASSERT_NO_FATAL_FAILURE(SayFirstPhrase(&firstBefore, &firstAfter));
    ASSERT_TRUE(server_.WaitFor(false, 1, 15, 1, 10000)) << "no phrase sent";
    ASSERT_TRUE(server_.WaitFor(true, 1, 15, 1, 10000)) << "no echo";
    ASSERT_NO_FATAL_FAILURE(SayFirstPhrase(&secondBefore, &secondAfter));
    // The client's pause is 3000 ms of its own clock: on a machine slow enough that the second
    // click came later, it must go out instead (and the picture of the refusal cannot be taken).
    const auto pause = std::chrono::milliseconds(3000);
    const bool surelySoon = secondAfter - firstBefore < pause, surelyLate = secondBefore - firstAfter >= pause;
    Picture phrase = Changed(kLog, reminder.get());
    ASSERT_TRUE(phrase);
    // A face of the right seat (kind 4), a red and a green server line (kind 3).
    Send(1, 15, GameMessages::Chat(1, 2, 12));
    Send(1, 16, GameMessages::Notice(2, 0xFFFF0000u, 0, "红色的系统消息"));
    Send(1, 16, GameMessages::Notice(2, 0xFF00FF00u, 0, "绿色的系统消息"));
    ASSERT_TRUE(server_.WaitFor(true, 1, 16, 2, 10000));
    // When the second phrase surely came too soon, the log settles on the committed picture (a
    // busy client may rest a while with the lines part drawn).
    Picture lines = Settled(kLog, [surelySoon](FIBITMAP* now) {
        return Coloured(now, FI_RGBA_RED) > 100 && Coloured(now, FI_RGBA_GREEN) > 100 &&
               (!surelySoon || qxtest::MatchesSessionGolden(now, "message_log_kinds.png"));
    });
    ASSERT_TRUE(lines) << "no red and green lines";
    if (surelySoon) {
        EXPECT_EQ(Received(1, 15), 1) << "the phrase sent too soon went out";
        qxtest::ExpectSessionGolden(lines.get(), "message_log_kinds.png");
    } else if (surelyLate) {
        EXPECT_TRUE(server_.WaitFor(false, 1, 15, 2, 10000)) << "a phrase after the pause was refused";
    }
    qxtest::KeepSessionShot(Shot({0, 0, 1024, 728}).get(), "message_log.png");

    // A notice scrolls on the strip.
    Picture calm = Shot(kStrip);
    Send(1, 16, GameMessages::Notice(1, 0, 0, "系统公告：今晚八点举行积分赛"));
    Picture strip(s_.WaitShot(wx_ + kStrip.x, wy_ + kStrip.y, kStrip.w, kStrip.h,
                              [&](FIBITMAP* now) { return qxtest::DifferingPixels(calm.get(), now) > 600; }, 10000));
    ASSERT_TRUE(strip) << "no notice on the strip";
    qxtest::KeepSessionShot(Shot({0, 0, 1024, 728}).get(), "notice_strip.png");

    // The report's success in the game message box; its OK closes it.
    Picture noBox = Shot(kGameMsg);
    server_.Push({PeerAction::SendFields(1, 23, "1;1;8;x;", {"0", ""})});
    Picture box = Settled(kGameMsg, [&](FIBITMAP* now) {
        return qxtest::DifferingPixels(noBox.get(), now) > 20 && qxtest::MatchesSessionGolden(now, "game_message_box.png");
    });
    ASSERT_TRUE(box) << "no game message box as game_message_box.png shows it";
    qxtest::ExpectSessionGolden(box.get(), "game_message_box.png");
    Click(kGameMsg.x + 140 + 20, kGameMsg.y + 120 + 8);
    Picture closed(s_.WaitShot(wx_ + kGameMsg.x, wy_ + kGameMsg.y, kGameMsg.w, kGameMsg.h,
                               [&](FIBITMAP* now) { return qxtest::DifferingPixels(box.get(), now) > 1000; }, 10000));
    EXPECT_TRUE(closed) << "OK left the box up";
}

}  // namespace tolmar_message_session
