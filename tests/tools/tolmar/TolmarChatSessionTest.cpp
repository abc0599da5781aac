// The message area beside the table as a user meets it, against the game-server peer: the
// phrases-and-faces window's pages, a face beside the own seat, the seat menu's rose, notice
// lines gliding up over the table, a notice's screen effect at its map cell, the ranking
// window's pages, the seats' places and the own place, and the round history after 23 rounds
// with the last round's result brought back by its tab. The peer's own messages go out in its order; the figures, notices and settlements
// the cases need are pushed through its connection.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/tools/tolmar/TolmarSession.h"
#include "tools/gamepeer/GameExtraMessages.h"
#include "tools/gamepeer/GameMessages.h"

// A namespace of its own: the session tests compile together in one batch.
namespace tolmar_chat_session {

using qxtest::TolmarSession;

// Where the pointer rests between clicks: over the bare table, clear of every window checked.
constexpr int kRestX = 250, kRestY = 440;

using Picture = qxtest::OwnedShot;
using Box = qxtest::TableBox;

// The windows' places on the table and the boxes the cases read.
constexpr Box kChatWindow{344, 130, 430, 290};       // "短语表情"
constexpr Box kFacePageLabel{564, 388, 44, 18};      // its label 2, "page/pages"
constexpr Box kFaceNamesAndLabel{564, 230, 210, 180};  // its lower face row, the face names and the page label
constexpr Box kOwnFace{220, 520, 72, 72};            // the face beside the own seat
constexpr Box kRankingWindow{312, 28, 400, 392};     // "排行"
constexpr Box kRankingPageLabel{492, 402, 44, 18};
constexpr Box kArea{750, 83, 260, 108};              // "聊天排行区"
constexpr Box kHistoryWindow{312, 84, 400, 336};     // "历史"
constexpr Box kHistoryPageLabel{492, 386, 44, 18};
constexpr Box kResultWindow{312, 190, 400, 290};     // "战绩" / "战绩灰"
constexpr Box kLouverBand{400, 140, 600, 380};       // where notice lines glide
// Map cell (185, 145), where a kind 3 notice plays its screen effect: the cell's pixel (742, 582)
// lies 232 right of and 244 below the point the table's camera is fixed on (510, 338), which is
// drawn at the window's middle (512, 364).
constexpr int kCellX = 512 + (185 * 4 + 2) - (127 * 4 + 2), kCellY = 364 + (145 * 4 + 2) - (84 * 4 + 2);
constexpr Box kCellBox{kCellX - 80, kCellY - 80, 160, 160};

// Pixels that differ by more than a few levels.
int Differing(FIBITMAP* a, FIBITMAP* b) { return qxtest::DifferingPixels(a, b); }

// Whether the pixel at (x, y) of the shot (from its top) is lit: a window's frame covers it.
bool LitAt(FIBITMAP* shot, int x, int y) {
    const BYTE* p = FreeImage_GetScanLine(shot, static_cast<int>(FreeImage_GetHeight(shot)) - 1 - y) + 3 * x;
    return p[0] > 24 || p[1] > 24 || p[2] > 24;
}

// Gold spark pixels of `now` that `before` did not show: light, red well over blue.
int NewSparks(FIBITMAP* before, FIBITMAP* now) {
    const int w = static_cast<int>(FreeImage_GetWidth(now)), h = static_cast<int>(FreeImage_GetHeight(now));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(before, y);
        const BYTE* pb = FreeImage_GetScanLine(now, y);
        for (int x = 0; x < w; ++x) {
            const BYTE* a = pa + 3 * x;
            const BYTE* b = pb + 3 * x;
            const bool warm = b[FI_RGBA_RED] > 160 && b[FI_RGBA_RED] > b[FI_RGBA_BLUE] + 60;
            if (warm && std::abs(a[FI_RGBA_RED] - b[FI_RGBA_RED]) + std::abs(a[FI_RGBA_BLUE] - b[FI_RGBA_BLUE]) > 40) ++n;
        }
    }
    return n;
}

// The topmost row of `now` that differs from `before` in more than a few pixels (the game
// cursor's square left out, `origin` being the shot's place on the table); -1 when none does.
int TopChangedRow(FIBITMAP* before, FIBITMAP* now, Box origin) {
    const int w = static_cast<int>(FreeImage_GetWidth(now)), h = static_cast<int>(FreeImage_GetHeight(now));
    for (int y = 0; y < h; ++y) {
        const BYTE* pa = FreeImage_GetScanLine(before, h - 1 - y);
        const BYTE* pb = FreeImage_GetScanLine(now, h - 1 - y);
        int n = 0;
        for (int x = 0; x < w; ++x) {
            const int tx = origin.x + x, ty = origin.y + y;
            if (tx >= kRestX - 4 && tx < kRestX + 40 && ty >= kRestY - 4 && ty < kRestY + 40) continue;
            if (std::abs(pa[3 * x] - pb[3 * x]) > 8 || std::abs(pa[3 * x + 1] - pb[3 * x + 1]) > 8 ||
                std::abs(pa[3 * x + 2] - pb[3 * x + 2]) > 8)
                ++n;
        }
        if (n > 3) return y;
    }
    return -1;
}

class ChatSession : public ::testing::Test {
protected:
    // tolmar against the peer (seed 7, the deal held on the table) until the deal has come.
    void Start() { ASSERT_NO_FATAL_FAILURE(qxtest::OpenDealtTable(server_, s_, 7, kRestX, kRestY, &wx_, &wy_)); }
    // A press of `button` at (x, y) of the table after the pointer has rested there, the pointer
    // then back at rest.
    void Click(int x, int y, int button = 1) {
        const std::string b = std::to_string(button);
        ASSERT_EQ(s_.Xdotool({"mousemove", std::to_string(wx_ + x), std::to_string(wy_ + y), "sleep", "0.3", "mousedown", b, "sleep",
                              "0.15", "mouseup", b, "sleep", "0.2"}),
                  0);
        if (button == 1) Rest();
    }
    void Rest() { ASSERT_EQ(s_.Xdotool({"mousemove", std::to_string(wx_ + kRestX), std::to_string(wy_ + kRestY)}), 0); }
    Picture Shot(Box b) { return Picture(s_.Shot(wx_ + b.x, wy_ + b.y, b.w, b.h)); }
    // The box once `ready` holds and it has stayed the same for `quietMs`; null after 30 s.
    Picture Settled(Box b, const std::function<bool(FIBITMAP*)>& ready, int quietMs = 500) {
        Picture last;
        auto since = std::chrono::steady_clock::now();
        Picture got(s_.WaitShot(wx_ + b.x, wy_ + b.y, b.w, b.h, [&](FIBITMAP* now) {
            const auto at = std::chrono::steady_clock::now();
            if (!ready(now) || !last || Differing(last.get(), now) != 0) {
                last.reset(FreeImage_Clone(now));
                since = at;
                return false;
            }
            return at - since >= std::chrono::milliseconds(quietMs);
        }, 30000));
        if (!got) qxtest::KeepSessionShot(Shot({0, 0, 1024, 728}).get(), "unsettled_" + std::to_string(b.x) + "_" + std::to_string(b.y) + ".png");
        return got;
    }
    // Settled after differing from `before`.
    Picture SettledAfter(Box b, FIBITMAP* before) {
        return Settled(b, [before](FIBITMAP* now) { return Differing(before, now) > 20; });
    }
    // The button at (x, y) pressed: the page label in `label` changes from `before` and settles.
    Picture TurnPage(int x, int y, Box label, FIBITMAP* before) {
        Click(x, y);
        return Settled(label, [before](FIBITMAP* now) { return Differing(before, now) > 5; });
    }
    void Send(int big, int small, const std::string& body) { server_.Push({PeerAction::Send(big, small, body)}); }
    int Sent(int big, int small) const {
        int n = 0;
        for (const auto& e : server_.Log()) n += e.sent && e.big == big && e.small == small;
        return n;
    }

    GamePeer server_;
    TolmarSession s_;
    int wx_ = 0, wy_ = 0;
};

// Tab 3's faces go over three pages ("3/3" shows face 13 alone, its name in the first slot's
// label); a face clicked goes to the server, whose echo shows it beside the own seat until it
// goes. A right click on the left seat's head opens the seat menu, whose rose gives the rose
// the player holds to that seat's player. Tab 4 asks for the ranking once, whose seven pages
// of fifteen page on, and closes it.
TEST_F(ChatSession, FacesSeatMenuAndRanking) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The player holds a rose (goods 3) beside twenty cigarettes.
    const int goodsLists = Sent(3, 1);
    Send(3, 1, GameMessages::Numbers("1;1;1;4;1;4;1;4;1;4;", {2, 1, 20, 3, 1}));
    ASSERT_TRUE(server_.WaitFor(true, 3, 1, goodsLists + 1, 10000));

    // ---- the faces' pages
    Click(790 + 110 + 20, 434 + 8 + 8);
    Picture window = Settled(kChatWindow, [](FIBITMAP* now) { return LitAt(now, 4, kChatWindow.h / 2); });
    ASSERT_TRUE(window) << "tab 3 showed no phrases window";
    Picture page1 = Shot(kFacePageLabel);
    constexpr int kNextX = 344 + 314 + 20, kBeforeX = 344 + 270 + 20, kButtonsY = 130 + 254 + 8;  // 下页, 上页
    Picture page2 = TurnPage(kNextX, kButtonsY, kFacePageLabel, page1.get());
    ASSERT_TRUE(page2) << "no page 2";
    Picture page3 = TurnPage(kNextX, kButtonsY, kFacePageLabel, page2.get());
    ASSERT_TRUE(page3) << "no page 3";
    Picture faces3 = Settled(kFaceNamesAndLabel, [](FIBITMAP* now) { return qxtest::MatchesSessionGolden(now, "chat_faces_page3.png"); });
    ASSERT_TRUE(faces3);
    qxtest::ExpectSessionGolden(faces3.get(), "chat_faces_page3.png");
    qxtest::KeepSessionShot(Shot(kChatWindow).get(), "chat_faces_page3.png");
    Click(kNextX, kButtonsY);  // past the last page: it stays
    Picture back = TurnPage(kBeforeX, kButtonsY, kFacePageLabel, page3.get());
    ASSERT_TRUE(back) << "no page before";
    EXPECT_EQ(Differing(back.get(), page2.get()), 0);

    // ---- a face: page 2's first, face 7
    Picture noFace = Shot(kOwnFace);
    const int chats = Sent(1, 15);
    Click(344 + 270 + 22, 130 + 40 + 22);
    ASSERT_TRUE(server_.WaitLog([&](const std::vector<GamePeerEntry>& log) {
        for (const auto& e : log)
            if (!e.sent && e.big == 1 && e.small == 15) return true;
        return false;
    }, 10000)) << "no face request";
    bool face7 = false;
    for (const auto& e : server_.Log())
        if (!e.sent && e.big == 1 && e.small == 15) face7 = e.Line() == "recv 1,15 000207";
    EXPECT_TRUE(face7);
    ASSERT_TRUE(server_.WaitFor(true, 1, 15, chats + 1, 10000)) << "no echo";
    Picture face = Picture(s_.WaitShot(wx_ + kOwnFace.x, wy_ + kOwnFace.y, kOwnFace.w, kOwnFace.h,
                                       [&](FIBITMAP* now) { return Differing(noFace.get(), now) > 200; }, 10000));
    ASSERT_TRUE(face) << "no face beside the own seat";
    qxtest::KeepSessionShot(Shot({0, 0, 1024, 728}).get(), "face_beside_own_seat.png");

    // ---- the seat menu on the left seat's head, and its rose
    const Box menu{42, 344, 90, 92};  // opened at the pointer, clear of the message log below
    Picture noMenu = Shot(menu);
    Click(menu.x, menu.y, 3);
    Rest();
    Picture opened = SettledAfter(menu, noMenu.get());
    ASSERT_TRUE(opened) << "no seat menu";
    qxtest::KeepSessionShot(Shot({0, 274, 320, 200}).get(), "seat_menu.png");
    Click(menu.x + 22 + 20, menu.y + 62 + 8);
    ASSERT_TRUE(server_.WaitFor(false, 3, 2, 1, 10000)) << "no rose given";
    std::string rose;
    for (const auto& e : server_.Log())
        if (!e.sent && e.big == 3 && e.small == 2) rose = e.Line();
    EXPECT_EQ(rose.substr(rose.size() - 12), "030000000100") << rose;
    // Meanwhile the face has gone by itself.
    Picture gone = Picture(s_.WaitShot(wx_ + kOwnFace.x, wy_ + kOwnFace.y, kOwnFace.w, kOwnFace.h,
                                       [&](FIBITMAP* now) { return Differing(noFace.get(), now) == 0; }, 15000));
    EXPECT_TRUE(gone) << "the face stayed";

    // ---- tab 4: the ranking's seven pages
    Click(790 + 162 + 20, 434 + 8 + 8);
    ASSERT_TRUE(server_.WaitFor(false, 1, 14, 1, 10000)) << "no ranking request";
    ASSERT_TRUE(server_.WaitFor(true, 1, 14, 7, 10000)) << "no ranking blocks";
    // The label reads "1/7" once the client has taken all seven blocks, which a busy machine
    // may leave it doing after the server has sent them.
    Picture rank1 = Settled(kRankingPageLabel, [](FIBITMAP* now) { return qxtest::MatchesSessionGolden(now, "ranking_page_1_of_7.png"); });
    ASSERT_TRUE(rank1) << "tab 4 showed no ranking \"1/7\"";
    qxtest::ExpectSessionGolden(rank1.get(), "ranking_page_1_of_7.png");
    Picture ranking = Settled(kRankingWindow, [](FIBITMAP* now) { return LitAt(now, 4, kRankingWindow.h / 2); });
    ASSERT_TRUE(ranking) << "tab 4 showed no ranking";
    qxtest::KeepSessionShot(ranking.get(), "ranking_page1.png");
    Click(312 + 230 + 20, 28 + 373 + 8);  // 下页
    Picture rank2 = Settled(kRankingWindow, [&](FIBITMAP* now) { return Differing(ranking.get(), now) > 200; });
    ASSERT_TRUE(rank2) << "no ranking page 2";
    Click(790 + 162 + 20, 434 + 8 + 8);  // tab 4 again: closed, not asked for again
    Picture closed = Settled(kRankingWindow, [&](FIBITMAP* now) { return Differing(rank2.get(), now) > 1000; });
    ASSERT_TRUE(closed) << "tab 4 left the ranking open";
    int requests = 0;
    for (const auto& e : server_.Log()) requests += !e.sent && e.big == 1 && e.small == 14;
    EXPECT_EQ(requests, 1);

}

// 23 settlements make 23 rounds of history: tab 1 hides the result window and brings it back
// with the last round; tab 2 shows the history's first page of three, whose page 3 holds rounds
// 21 to 23. A notice of kind 6 glides up over the table. The area beside the table shows the
// seats' places, the top list without the table's players and the own place as digits over
// "/0350".
TEST_F(ChatSession, HistoryResultNoticesAndPlaces) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The seats' places, the ranked total and a top list with the right seat's player in place 2.
    for (const auto& [seat, place] : {std::pair{0, 58}, {1, 5}, {2, 8}}) Send(1, 13, GameMessages::SeatValue(seat, 3, place));
    Send(1, 13, GameMessages::SeatValue(0, 4, 350));
    std::vector<GameMessages::RankEntry> top;
    for (int place = 1; place <= 10; ++place)
        top.push_back({800000u + static_cast<uint32_t>(place), "高手" + std::to_string(place), 10000 - 37 * place});
    top[1] = {900001u, "机器人甲", 9926};
    Send(1, 18, GameMessages::RankBlock(10, 1, top));

    for (int round = 1; round <= 23; ++round) {
        GameMessages::Settlement st;
        st.winnerSide = round == 23 ? 0 : 1;
        st.times = 1;
        st.score = 1;
        const int64_t own = round == 23 ? -300 : 100 + round;
        st.seats = {{0, own, 0, own / 100}, {1, -own / 2, 0, 0}, {2, -own / 2, 0, 0}};
        Send(8, 7, GameMessages::Result(st));
    }
    ASSERT_TRUE(server_.WaitFor(true, 8, 7, 23, 10000));
    // Only round 23's own figures tell that the client has gone through all the results.
    Picture last = Settled(kResultWindow, [](FIBITMAP* now) { return qxtest::MatchesSessionGolden(now, "result_round_23.png"); });
    ASSERT_TRUE(last) << "no result window of round 23";
    qxtest::KeepSessionShot(last.get(), "result_round23.png");
    qxtest::ExpectSessionGolden(last.get(), "result_round_23.png");
    // Tab 1 hides it and brings the same round back.
    Click(790 + 6 + 20, 434 + 8 + 8);
    Picture hidden = Settled(kResultWindow, [&](FIBITMAP* now) { return Differing(last.get(), now) > 1000; });
    ASSERT_TRUE(hidden) << "tab 1 left the result shown";
    Click(790 + 6 + 20, 434 + 8 + 8);
    Picture again = Settled(kResultWindow, [&](FIBITMAP* now) { return Differing(hidden.get(), now) > 1000; }, 1500);
    ASSERT_TRUE(again) << "tab 1 brought no result back";
    EXPECT_EQ(Differing(last.get(), again.get()), 0);
    Click(790 + 6 + 20, 434 + 8 + 8);
    Picture away = Settled(kResultWindow, [&](FIBITMAP* now) { return Differing(again.get(), now) > 1000; });
    ASSERT_TRUE(away);

    // Tab 2: page 1 of 3, then page 3 with its three rounds.
    Click(790 + 58 + 20, 434 + 8 + 8);
    Picture history = Settled(kHistoryWindow, [](FIBITMAP* now) { return LitAt(now, 4, kHistoryWindow.h / 2); });
    ASSERT_TRUE(history) << "tab 2 showed no history";
    Picture page1 = Shot(kHistoryPageLabel);
    Picture page2 = TurnPage(312 + 230 + 20, 84 + 298 + 8, kHistoryPageLabel, page1.get());
    ASSERT_TRUE(page2) << "no history page 2";
    Picture page3 = TurnPage(312 + 230 + 20, 84 + 298 + 8, kHistoryPageLabel, page2.get());
    ASSERT_TRUE(page3) << "no history page 3";
    Picture shown = Settled(kHistoryWindow, [](FIBITMAP* now) { return qxtest::MatchesSessionGolden(now, "history_page_3_of_3.png"); });
    ASSERT_TRUE(shown);
    qxtest::KeepSessionShot(shown.get(), "history_page3.png");
    qxtest::ExpectSessionGolden(shown.get(), "history_page_3_of_3.png");
    Click(312 + 320 + 20, 84 + 298 + 8);  // 关闭
    ASSERT_TRUE(Settled(kHistoryWindow, [&](FIBITMAP* now) { return Differing(shown.get(), now) > 1000; })) << "the history stayed";

    // ---- a notice of kind 6: its lines open low over the table and glide up
    Picture calm = Shot(kLouverBand);
    Send(1, 16, GameMessages::Notice(6, 0, 0, "欢迎来到 tolmar 斗地主，祝您游戏愉快！本桌今晚举行积分赛，前十名另有奖励，请留意大厅公告。"));
    int firstTop = -1;
    Picture opening = Picture(s_.WaitShot(wx_ + kLouverBand.x, wy_ + kLouverBand.y, kLouverBand.w, kLouverBand.h, [&](FIBITMAP* now) {
        firstTop = TopChangedRow(calm.get(), now, kLouverBand);
        return firstTop >= 0;
    }, 10000));
    ASSERT_TRUE(opening) << "no notice lines";
    int laterTop = -1;
    Picture glided = Picture(s_.WaitShot(wx_ + kLouverBand.x, wy_ + kLouverBand.y, kLouverBand.w, kLouverBand.h, [&](FIBITMAP* now) {
        laterTop = TopChangedRow(calm.get(), now, kLouverBand);
        return laterTop >= 0 && laterTop < firstTop - 20;
    }, 10000));
    ASSERT_TRUE(glided) << "the lines did not glide up: " << firstTop << " " << laterTop;
    qxtest::KeepSessionShot(Shot({0, 0, 1024, 728}).get(), "notice_louvers_gliding.png");

    // ---- the area: the seats' places, the top list without the table's players, "/0350"
    Picture area = Settled(kArea, [](FIBITMAP* now) { return qxtest::MatchesSessionGolden(now, "area_places_and_own_place.png"); }, 800);
    ASSERT_TRUE(area);
    qxtest::KeepSessionShot(area.get(), "area_places.png");
    qxtest::ExpectSessionGolden(area.get(), "area_places_and_own_place.png");
}

// A notice of kind 3 plays the screen effect 11 at map cell (185, 145): gold sparks burst over
// the table round the cell and are gone once the effect's three seconds have passed. A map cell
// is a place only on a loaded map: the sample installation holds the table map.
TEST_F(ChatSession, NoticeEffectBurstsAtItsMapCell) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The dealt hand at rest at the bottom first: its red cards would pass for sparks.
    ASSERT_TRUE(Settled({232, 520, 780, 200}, [](FIBITMAP*) { return true; }, 1500)) << "the deal did not come to rest";
    Picture still = Shot(kCellBox);
    Send(1, 16, GameMessages::Notice(3, 0, 0, "恭喜玩家 player1 获得今日积分赛冠军！"));
    int sparks = 0;
    Picture burst(s_.WaitShot(wx_ + kCellBox.x, wy_ + kCellBox.y, kCellBox.w, kCellBox.h, [&](FIBITMAP* now) {
        sparks = NewSparks(still.get(), now);
        return sparks > 150;
    }, 10000));
    qxtest::KeepSessionShot(Shot({0, 0, 1024, 728}).get(), "notice_effect_11.png");
    ASSERT_TRUE(burst) << "no effect at map cell (185, 145): " << sparks << " spark pixels";
    Picture gone(s_.WaitShot(wx_ + kCellBox.x, wy_ + kCellBox.y, kCellBox.w, kCellBox.h, [&](FIBITMAP* now) {
        return NewSparks(still.get(), now) < 5;
    }, 10000));
    EXPECT_TRUE(gone) << "the effect stayed";
}

}  // namespace tolmar_chat_session
