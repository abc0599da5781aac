// The table's texts on the sample installation's description: every window of it built as the
// game builds it (for each room type), every label and list column the game server stand-in or
// the game itself fills written with the longest text it gets there, and then each text measured
// as the toolkit draws it with its font: whole in its column or label, inside its window, clear
// of the other texts of its window, and a list's cells on one line. The notice strip scrolled
// across the table runs clear of the table's standing panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GetInfo.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/client/support/PanelTexts.h"
#include "toolkit/controls/UI_ControlDraw.h"

namespace {

using platform::text::FromUtf8;
using platform::text::ToUtf8;
using R = Mod_CreateForm::FormNamesRecord;

// The windows the game builds through a builder of its own, by their names in the description;
// any other window of the description is built by name, as the result panels are.
const std::map<std::string, int16_t R::*> kBuilt = {
    {"游戏信息", &R::GameInfo},          {"聊天排行区", &R::ChatSort},     {"自己信息", &R::SelfInfo},
    {"右玩家信息", &R::RightPlayerInfo}, {"左玩家信息", &R::LeftPlayerInfo}, {"游戏功能", &R::Main},
    {"叫分", &R::Call},                  {"游戏操作", &R::Operate},         {"出牌提示", &R::PlayTip},
    {"游戏操作1", &R::Trusteeship},      {"中场休息", &R::MidBreak},        {"道具包", &R::Prop},
    {"奖状操作", &R::SortPrizeCtrl},     {"奖状", &R::SortPrize},           {"客户端提示", &R::GameMsg},
    {"底牌", &R::BottomCards},           {"兑换链接", &R::jadeButton},      {"游戏操作2", &R::ShowMessageCtrl},
    {"配桌", &R::TableMatch},            {"补仓提现", &R::GameFillMoney},   {"动态表情-自己", &R::FaceSelf},
    {"动态表情-左玩家", &R::FaceLeft},   {"动态表情-右玩家", &R::FaceRight}, {"局数抽奖", &R::Sortition},
    {"客户端确认提示", &R::ExitQuery},   {"上一轮", &R::LastRound},         {"兑换", &R::ExchangDisplay},
    {"短语表情", &R::LittleChat},        {"历史", &R::History},             {"排行", &R::Sort},
    {"客户端设置", &R::Setting},         {"下注确认提示", &R::AffirmChip},  {"翡翠任务", &R::JadeTask},
    {"获得翡翠效果", &R::jadePrize},     {"购烟", &R::SmokeShop},           {"托管显示", &R::TrusteeshipShow},
    {"客户端边框-左", &R::BianKuangLeft}, {"客户端边框-上", &R::BianKuangTop}, {"客户端边框-右", &R::BianKuangRight},
    {"客户端边框-下", &R::BianKuangBottom}, {"入场携款", &R::EnterFillMoney}, {"排行奖励", &R::SortReward},
    {"场次", &R::SessionList},           {"玩家操作", &R::PlayerMenu},
};

// The longest texts a player meets in the table's labels and list columns, as the game server
// stand-in (tools/gamepeer) and the sample's data send them and the game writes them:
// - a nickname as long as the registration allows, 16 GBK bytes: eight Chinese characters (the
//   registration's own hint, "16个字符(8个汉字)"); the stand-in's own names, "机器人甲" and "高手350",
//   are shorter. A score of five digits, "-99999"; a place among the ranking's 350 players.
// - gold as the sample's accounts and pool reach it, seven digits; a round's multiple of three
//   digits (the call 3, five doublings, the bottom cards' factor 4: 384) and its coins, six
//   digits with the sign ("-153600", the base 100 at that multiple, doubled twice);
// - counters of a sitting of 99 rounds (the task steps "98/99", the history's pages);
// - the schedule's prizes, the ranking prizes and phrases as GameRewards.cpp, award.ini and
//   chat.ini hold them.
constexpr const char* kNickname = qxtest::kLongestNickname;

struct Fill {
    const char* window;   // the window's name in the description; "战绩" stands for both result windows
    const char* control;  // "Lab5", or "Lis2" with `column`
    const char* text;
    int16_t column = 0;   // a list's column
    int16_t rows = 1;     // a list's rows 1 .. rows get the text (added as needed)
    int16_t room = 0;     // the room type it is written in (0: every one)
    const char* scene = "";  // texts shown instead of another's: checked apart from that scene
};

const std::vector<Fill> kFills = {
    // The title bar: the room's category and name (room_info.xml's longest).
    {"客户端边框-上", "Lab1", "竞技场-周末竞技"},
    // The game information: the call, the multiple, the tasks' steps; the points room's rate.
    {"游戏信息", "Lab5", "3"},
    {"游戏信息", "Lab9", "384"},
    {"游戏信息", "Lab7", "无积分", 0, 1, 2},
    {"游戏信息", "Lab11", "98/99"},
    {"游戏信息", "Lab13", "98/99"},
    {"游戏信息", "Lab15", "98/99"},
    // The ranking area: the own place's total, the period's time left; the seats' places,
    // nicknames and scores (list 1) and the top list (list 2, ten rows).
    {"聊天排行区", "Lab2", "/0350"},
    {"聊天排行区", "Lab4", "59:59"},
    {"聊天排行区", "Lis1", "350", 0, 3},
    {"聊天排行区", "Lis1", kNickname, 1, 3},
    {"聊天排行区", "Lis1", "-99999", 2, 3},
    {"聊天排行区", "Lis2", "10", 0, 10},
    {"聊天排行区", "Lis2", kNickname, 1, 10},
    {"聊天排行区", "Lis2", "-99999", 2, 10},
    // The seat panels: nickname, score, coins (the own panel also the hall's gold and the
    // lottery's rounds), the step timer; a chat phrase or an action in the bubble.
    {"左玩家信息", "Lab1", kNickname},
    {"左玩家信息", "Lab2", "-99999"},
    {"左玩家信息", "Lab3", "9999999"},
    {"左玩家信息", "Lab7", "30"},
    {"左玩家信息", "Lab8", "步时"},
    {"左玩家信息", "Lab5", "<c:255, 218, 249, 252>又断线了，网络怎么这么差啊。</c>", 0, 1, 0, "phrase"},
    {"左玩家信息", "Lab4", "不加倍", 0, 1, 0, "action"},
    {"右玩家信息", "Lab1", kNickname},
    {"右玩家信息", "Lab2", "-99999"},
    {"右玩家信息", "Lab3", "9999999"},
    {"右玩家信息", "Lab7", "30"},
    {"右玩家信息", "Lab8", "步时"},
    {"右玩家信息", "Lab5", "<c:255, 218, 249, 252>又断线了，网络怎么这么差啊。</c>", 0, 1, 0, "phrase"},
    {"右玩家信息", "Lab4", "不加倍", 0, 1, 0, "action"},
    {"自己信息", "Lab1", kNickname},
    {"自己信息", "Lab2", "-99999"},
    {"自己信息", "Lab3", "9999999"},
    {"自己信息", "Lab14", "9999999"},
    {"自己信息", "Lab13", "10/10"},
    {"自己信息", "Lab7", "30"},
    {"自己信息", "Lab8", "步时"},
    {"自己信息", "Lab5", "<c:255, 218, 249, 252>又断线了，网络怎么这么差啊。</c>", 0, 1, 0, "phrase"},
    {"自己信息", "Lab4", "不加倍", 0, 1, 0, "action"},
    // The main bar: the own cigarettes, the bet's caption and count.
    {"游戏功能", "Lab9", "999"},
    {"游戏功能", "Lab11", "投注结果:"},
    {"游戏功能", "Lab12", "99"},
    // The shops and the carried coins: totals and gold.
    {"购烟", "Lab2", "999900金"},
    {"购烟", "Lab6", "9999999"},
    {"补仓提现", "Lab2", "9999999"},
    {"入场携款", "Lab4", "9999999"},
    {"入场携款", "Lab6", "60"},
    // The break: its time and a line of LittleMsg.ini.
    {"中场休息", "Lab1", "59:59"},
    {"中场休息", "Lab2", "炸弹和王炸让倍数翻倍。"},
    // The ranking prizes after a round: the tickets' share of the prize unit 10000 ("待定" before).
    {"排行奖励", "Lis2", "500", 2, 4, 1, "after a round"},
    // The round's result (the gold room's layout): base, call, factors, coins, names, tasks.
    {"战绩", "Lab1", "100", 0, 1, 1},
    {"战绩", "Lab2", "3分", 0, 1, 1},
    {"战绩", "Lab3", "×64倍", 0, 1, 1},
    {"战绩", "Lab4", "×4倍", 0, 1, 1},
    {"战绩", "Lab6", "无", 0, 1, 1},
    {"战绩", "Lab11", "×64倍", 0, 1, 1},
    {"战绩", "Lab13", "×2倍", 0, 1, 1},
    {"战绩", "Lab15", "×64倍", 0, 1, 1},
    {"战绩", "Lab8", "-153600金", 0, 1, 1},
    {"战绩", "Lab9", "-153600金", 0, 1, 1},
    {"战绩", "Lab10", "-153600金", 0, 1, 1},
    {"战绩", "Lab16", "不加倍", 0, 1, 1},
    {"战绩", "Lab17", "加倍×2", 0, 1, 1},
    {"战绩", "Lab18", "加倍×2", 0, 1, 1},
    {"战绩", "Lab26", kNickname, 0, 1, 1},
    {"战绩", "Lab27", kNickname, 0, 1, 1},
    {"战绩", "Lab28", kNickname, 0, 1, 1},
    {"战绩", "Lab31", "1000金", 0, 1, 1},
    {"战绩", "Lab33", "1000金", 0, 1, 1},
    {"战绩", "Lab35", "1000金", 0, 1, 1},
    // The round's result in the points room's layout: rate, task rewards, names and points.
    {"战绩", "Lab1", "100", 0, 1, 2},
    {"战绩", "Lab2", "3分", 0, 1, 2},
    {"战绩", "Lab3", "×64倍", 0, 1, 2},
    {"战绩", "Lab4", "×4倍", 0, 1, 2},
    {"战绩", "Lab16", "×64倍", 0, 1, 2},
    {"战绩", "Lab18", "×2倍", 0, 1, 2},
    {"战绩", "Lab5", "100%", 0, 1, 2},
    {"战绩", "Lab8", "1000金", 0, 1, 2},
    {"战绩", "Lab9", "1000金", 0, 1, 2},
    {"战绩", "Lab10", "1000金", 0, 1, 2},
    {"战绩", "Lab6", kNickname, 0, 1, 2},
    {"战绩", "Lab11", kNickname, 0, 1, 2},
    {"战绩", "Lab13", kNickname, 0, 1, 2},
    {"战绩", "Lab7", "-153600分", 0, 1, 2},
    {"战绩", "Lab12", "-153600分", 0, 1, 2},
    {"战绩", "Lab14", "-153600分", 0, 1, 2},
    // The arena's layout: names and points.
    {"战绩", "Lab3", "100", 0, 1, 3},
    {"战绩", "Lab4", "3分", 0, 1, 3},
    {"战绩", "Lab7", "×64倍", 0, 1, 3},
    {"战绩", "Lab9", "×64倍", 0, 1, 3},
    {"战绩", "Lab11", "×2倍", 0, 1, 3},
    {"战绩", "Lab12", kNickname, 0, 1, 3},
    {"战绩", "Lab14", kNickname, 0, 1, 3},
    {"战绩", "Lab16", kNickname, 0, 1, 3},
    {"战绩", "Lab13", "-153600分", 0, 1, 3},
    {"战绩", "Lab15", "-153600分", 0, 1, 3},
    {"战绩", "Lab17", "-153600分", 0, 1, 3},
    // The message area: the phrases' page, the ranking's and the history's pages and rows.
    {"短语表情", "Lab2", "1/1"},
    {"排行", "Lab1", "24/24"},
    {"排行", "Lis1", "350", 0, 15},
    {"排行", "Lis1", kNickname, 1, 15},
    {"排行", "Lis1", "-99999", 2, 15},
    {"历史", "Lab1", "10/10"},
    {"历史", "Lis1", "第99局", 0, 10},
    {"历史", "Lis1", "-153600分", 1, 10, 2},
    {"历史", "Lis1", "-153600金", 2, 10},
    // The certificate: nickname, place, best result, prize.
    {"奖状", "Lab1", kNickname},
    {"奖状", "Lab2", "冠军(99)次"},
    {"奖状", "Lab3", "350/350"},
    {"奖状", "Lab5", "金币500,奖券500张,香烟3包"},
    // The lottery's counts.
    {"局数抽奖", "Lab3", "99"},
    {"局数抽奖", "Lab5", "99"},
    // The jade prize's count.
    {"获得翡翠效果", "Lab1", "6"},
};

// Texts the game lays out itself from what the stand-in sends and the sample's files hold: the
// message box with the task steps a round completes (GameRewards.cpp's awards 2, 3 and 4 in the
// sixth round, 1 and 4 in the third; their texts are award.ini's), the exchange window's two
// pages of items.ini's offers, the jade task of each card-type task at the highest rank, and the
// gold room's schedule (GameRewards.cpp's).
struct Drive {
    const char* scene;
    int16_t room;  // 0: every room type
    void (*run)();
};
const Drive kDrives[] = {
    {"", 0,
     [] {
         Mod_Function::ShowGameMsg(FromUtf8("<c:255,255,255,0>任务一完成第二阶段，奖励500金币</c><n>"
                                            "<c:255,255,255,0>任务二完成一阶段，奖励100金币</c><n>"
                                            "<c:255,255,255,0>任务三完成，奖励1000金币、香烟2包</c>"));
     }},
    {"two task steps", 0,
     [] {
         Mod_Function::ShowGameMsg(FromUtf8("<c:255,255,255,0>任务一完成第一阶段，奖励200金币、奖券1张</c><n>"
                                            "<c:255,255,255,0>任务三完成，奖励1000金币、香烟2包</c>"));
     }},
    {"exchange page 1", 0, [] { Mod_GetInfo::initExchangDisplay(1); }},
    {"exchange page 2", 0, [] { Mod_GetInfo::initExchangDisplay(2); }},
    {"jade 12", 0, [] { Mod_RecMsg::RevJadeMsg({u"12", u"6", u"2"}); }},
    {"jade 13", 0, [] { Mod_RecMsg::RevJadeMsg({u"13", u"6", u"2"}); }},
    {"jade 14", 0, [] { Mod_RecMsg::RevJadeMsg({u"14", u"6", u"2"}); }},
    {"", 1,
     [] {
         // State, start, end, the champion's goods (id, number) and the runner-up's.
         Mod_RecMsg::ShowPracticality({u"3", u"2", u"36000", u"39600", u"1", u"1", u"3", u"1", u"1", u"1",
                                       u"0", u"50400", u"54000", u"1", u"5", u"1", u"1", u"1", u"2",
                                       u"1", u"43200", u"46800", u"2", u"1", u"10", u"5", u"2", u"1", u"1", u"20"});
     }},
};

class TableTexts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Started());
        Mod_Game::InitGlobals();  // the jade ranks' colour tags among the start's tables
        TableRecords::ClearMyTableInfo();
    }
    void TearDown() override {
        Mod_CreateForm::FormNames = {};
        TableRecords::ClearMyTableInfo();
        Mod_Game::UIRoot = sampleRoot_;
    }

    // Every window of the description as the table of room type `room` has it: the start's
    // windows, the room type's, the ones built by their first user, the rest by name.
    std::vector<std::pair<std::string, int16_t>> BuildEveryWindow(int16_t room) {
        Mod_CreateForm::FormNames = {};
        Mod_Form::InitFormTable();
        const std::string suffix = room > 1 ? std::to_string(room - 1) : "";
        Mod_Game::UIRoot = Mod_Game::UIXml().LoadXMLString(
            Mod_Form::ReadBase64File(Mod_Game::GameDataPath + "UI/tolmar" + suffix + ".xml"));
        TableRecords::MyTableInfo.RoomType = room;
        EXPECT_TRUE(Mod_CreateForm::Create_GameForms());
        EXPECT_TRUE(room == 1   ? Mod_CreateForm::Create_GoldRoomInfo()
                    : room == 2 ? Mod_CreateForm::Create_ScoreRoomInfo()
                                : Mod_CreateForm::Create_ArenaRoomInfo());
        for (bool (*border)() : {Mod_CreateForm::Create_BorderLeft, Mod_CreateForm::Create_BorderTop,
                                 Mod_CreateForm::Create_BorderRight, Mod_CreateForm::Create_BorderBottom})
            EXPECT_TRUE(border());
        qxclient::CreateOpenedPanels();
        std::vector<std::pair<std::string, int16_t>> windows;
        for (const platform::xml::Element& e : Mod_Game::UIRoot.ChildElements()) {
            const std::string name = ToUtf8(e.Name());
            const auto built = kBuilt.find(name);
            const int16_t w = built != kBuilt.end() ? Mod_CreateForm::FormNames.*built->second
                                                    : Mod_CreateForm::BuildGameForm(e.Name());
            if (w > 0) windows.emplace_back(name, w);
            else if (!(room != 1 && (name == "入场携款" || name == "排行奖励" || name == "场次")))
                ADD_FAILURE() << "room type " << room << ": window " << name << " not built";
        }
        return windows;
    }

    // The rows of kFills for room type `room` and `scene` (besides the scene-less ones) written
    // into `windows`, each control shown.
    static void WriteTexts(const std::vector<std::pair<std::string, int16_t>>& windows, int16_t room,
                           const std::string& scene) {
        for (const Fill& fill : kFills) {
            if ((fill.room != 0 && fill.room != room) || (fill.scene[0] != 0 && scene != fill.scene)) continue;
            for (const auto& [name, w] : windows)
                if (name == fill.window || (std::string(fill.window) == "战绩" && name == "战绩灰"))
                    WriteText(Mod_Form::Forms(w), fill);
        }
    }
    static void WriteText(Mod_Form::FormRecord& f, const Fill& fill) {
        const std::string control = fill.control;
        const int32_t index = std::stoi(control.substr(3));
        const std::u16string text = FromUtf8(fill.text);
        if (control.rfind("Lab", 0) == 0) {
            ASSERT_TRUE(f.Labels.Holds(index)) << fill.window << " " << control;
            f.Labels(index).Setcaption(text);
            f.Labels(index).SetVisible(toolkit::kTrue);
            return;
        }
        ASSERT_TRUE(f.ListBoxes.Holds(index)) << fill.window << " " << control;
        auto& list = f.ListBoxes(index);
        while (list.Count() < fill.rows) list.add(u"", 0, u"", 0xFFFFFFFFu);
        for (int16_t r = 1; r <= fill.rows; ++r) list.SetColumnText(r, fill.column, text);
    }
    // Where a window's texts may lie outside it: over one of its pictures (the seat panels' speech
    // bubbles lie above them).
    static std::vector<qxtest::TextRect> Outside(Mod_Form::FormRecord& f) {
        std::vector<qxtest::TextRect> out;
        for (int32_t i = 1; i <= f.Pictures.UBound(); ++i) {
            if (!f.Pictures.Holds(i)) continue;
            const auto& p = f.Pictures(i);
            out.push_back({p.Left(), p.Top(), p.width(), p.height()});
        }
        return out;
    }

    platform::sys::TestClock clock_{500000};
    qxclient::EngineClient client_;
    platform::xml::Element sampleRoot_ = Mod_Game::UIRoot;
};

// Every window of each room type's table with the longest texts written in (each scene of texts
// shown instead of others on its own): each text whole in its label or column, inside its
// window, clear of the other texts of its window; a list's cells on one line.
TEST_F(TableTexts, EveryTextFitsItsPlaceAndRunsIntoNoOther) {
    std::vector<std::string> scenes = {""};
    for (const Fill& f : kFills)
        if (std::find(scenes.begin(), scenes.end(), f.scene) == scenes.end()) scenes.push_back(f.scene);
    for (const Drive& d : kDrives)
        if (std::find(scenes.begin(), scenes.end(), d.scene) == scenes.end()) scenes.push_back(d.scene);
    for (int16_t room : {1, 2, 3})
        for (const std::string& scene : scenes) {
            SCOPED_TRACE("room type " + std::to_string(room) + (scene.empty() ? "" : ", scene " + scene));
            const auto windows = BuildEveryWindow(room);
            if (HasFatalFailure()) return;
            WriteTexts(windows, room, scene);
            for (const Drive& d : kDrives)
                if ((d.room == 0 || d.room == room) && (d.scene[0] == 0 || scene == d.scene)) d.run();
            for (const auto& [name, w] : windows) {
                auto& f = Mod_Form::Forms(w);
                const auto& d = f.DxForm();
                const qxtest::TextRect window{float(d.Left()), float(d.Top()), float(d.width()), float(d.height())};
                for (const std::string& m : qxtest::Misfits(name, window, qxtest::TextsOf(f), Outside(f)))
                    ADD_FAILURE() << m;
            }
        }
}

// The notice strip scrolls the game server's notices ("第N局结束" after every round) across the
// table's top, in a band the game fixes: the text runs clear of every panel that stays on the
// table during a round, so that no notice slides in under one of them.
TEST_F(TableTexts, TheNoticeStripRunsClearOfTheStandingPanels) {
    const std::pair<const char*, int16_t R::*> standing[] = {
        {"游戏信息", &R::GameInfo},        {"聊天排行区", &R::ChatSort},     {"自己信息", &R::SelfInfo},
        {"右玩家信息", &R::RightPlayerInfo}, {"左玩家信息", &R::LeftPlayerInfo}, {"游戏功能", &R::Main},
        {"游戏操作1", &R::Trusteeship},    {"游戏操作2", &R::ShowMessageCtrl}, {"底牌", &R::BottomCards},
        {"兑换链接", &R::jadeButton},      {"翡翠任务", &R::JadeTask},       {"奖状操作", &R::SortPrizeCtrl},
        {"客户端边框-上", &R::BianKuangTop},
    };
    for (int16_t room : {1, 2, 3}) {
        SCOPED_TRACE("room type " + std::to_string(room));
        BuildEveryWindow(room);
        Mod_Function::ShowServerMsg(u"\u7b2c999\u5c40\u7ed3\u675f");  // 第999局结束
        auto& strip = Mod_Form::Forms(0).Louvers(1);
        for (int frame = 0; frame < 3 && strip.Pieces().size() < 2; ++frame) strip.Render(toolkit::kTrue);
        ASSERT_GE(strip.Pieces().size(), 2u) << "the strip took no notice";
        const int32_t textHeight = strip.Pieces()[1].height;
        const qxtest::TextRect band{float(strip.Left()),
                                    float(strip.Top() + toolkit::RoundEven((strip.height() - textHeight) / 2.0)),
                                    float(strip.width()), float(textHeight)};
        for (const auto& [name, member] : standing) {
            const auto& w = Mod_Form::Forms(Mod_CreateForm::FormNames.*member).DxForm();
            const qxtest::TextRect r{float(w.Left()), float(w.Top()), float(w.width()), float(w.height())};
            EXPECT_FALSE(r.Meets(band)) << "the notice strip's text at " << qxtest::Describe(band) << " runs under "
                                        << name << " at " << qxtest::Describe(r);
        }
    }
}

}  // namespace
