// The hall's windows built on demand and its frame strips, from the sample installation's UI
// description on the loaded engine: what each builder fixes up (hidden, tags, states, moved
// buttons, the notice louver, the rule text), three windows from the exit prompt's entry side
// by side, a missing entry logged without touching the screen-level entry, each built
// window drawn once and compared with a committed picture (QX_UPDATE_GOLDEN=1 rewrites them),
// and every window's texts at their longest, each in its place and clear of the others.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/RoomInfo.h"
#include "hall/Mod_CreateForm.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_Game.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "client/clsInterFace.h"
#include "client/clsOperXML.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/TestPaths.h"
#include "tests/client/support/PanelTexts.h"
#include "tests/engine/support/HeadlessClientWindow.h"
#include "tests/hall/common/TempFolder.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;
namespace tk = toolkit;

class HallBuilders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        clock_ = new platform::sys::TestClock(5000);
        mod_QuillonEx::ResetExports();
        window_ = qxtest::HeadlessClientWindow(1024, 728, u"builders");
        logDir_ = new std::filesystem::path(ProcessTempPath("qx_hall_builders_log"));
        std::filesystem::create_directories(*logDir_);
        ASSERT_TRUE(mod_QuillonEx::InitEngine(window_, 1024, 728, 1, platform::text::FromUtf8(logDir_->string())));
        mod_QuillonEx::AddResourceFolder(platform::text::FromUtf8(std::string(QX_INSTALL_DIR) + "/data/"));
        mod_QuillonEx::EndInitialize();
        init_ = new tk::UI_clsInit;
        init_->InitDX(mod_QuillonEx::EngineDevice(), window_, std::string(QX_INSTALL_DIR) + "/fonts/msyh.ttf", u"", "");
        // The face the hall registers at its start beside the default one; the rule texts use it.
        init_->CreateFont(std::string(QX_INSTALL_DIR) + "/fonts/msyh.ttf", u"\u96c5\u9ed1");
        ASSERT_TRUE(tk::test::LoadSampleSkin(*init_, QX_INSTALL_DIR, u"dating"));
    }
    static void TearDownTestSuite() {
        InitFormTable();
        init_->Unload();
        delete init_;
        tk::UI().Device = nullptr;
        mod_QuillonEx::EndEngine();
        mod_QuillonEx::ResetExports();
        platform::window::DestroyWindow(window_);
        std::filesystem::remove_all(*logDir_);
        delete logDir_;
        delete clock_;
    }
    void SetUp() override {
        InitFormTable();
        eo::ResetHallWindows();
        clsOperXML xml;
        Mod_Game::HallUiRoot =
            xml.LoadXMLString(ReadBase64File(std::string(QX_INSTALL_DIR) + "/data/UI/dating.xml"));
        ASSERT_TRUE(Mod_Game::HallUiRoot);
        platform::sys::SetTrapSink([this](const std::string& proc, const std::string& module, int, const std::string&) {
            traps_.push_back(proc + "/" + module);
        });
    }
    void TearDown() override {
        platform::sys::SetTrapSink(nullptr);
        Mod_Game::HallUiRoot = {};
        eo::ResetHallWindows();
        InitFormTable();
    }
    // Window `w` shown and drawn alone; the frame compared with data/<name>.
    // Pixels of `shot` inside the rectangle that are near white or a bright green (the rule
    // text's colours) on the window's dark ground.
    static int TextPixels(FIBITMAP* shot, int left, int top, int width, int height) {
        int n = 0;
        const int h = static_cast<int>(FreeImage_GetHeight(shot));
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) {
                RGBQUAD c{};
                if (!FreeImage_GetPixelColor(shot, static_cast<unsigned>(x), static_cast<unsigned>(h - 1 - y), &c)) continue;
                const bool white = c.rgbRed > 160 && c.rgbGreen > 160 && c.rgbBlue > 160;
                const bool green = c.rgbGreen > 160 && c.rgbRed < 100 && c.rgbBlue < 100;
                n += white || green ? 1 : 0;
            }
        return n;
    }
    static void ExpectDrawn(int16_t w, const std::string& name, const std::function<void(FIBITMAP*)>& check = {}) {
        FormRecord& f = Forms(w);
        f.DxForm().SetVisible(tk::kTrue);
        mod_QuillonEx::BeginFrame();
        init_->BeginRender();
        f.DxForm().Render();
        for (int i = 1; i <= f.Pictures.UBound(); ++i) f.Pictures(i).Render();
        for (int i = 1; i <= f.Labels.UBound(); ++i) f.Labels(i).Render();
        for (int i = 1; i <= f.Buttons.UBound(); ++i) f.Buttons(i).Render();
        for (int i = 1; i <= f.ProgressBars.UBound(); ++i) f.ProgressBars(i).Render();
        for (int i = 1; i <= f.TextBoxes.UBound(); ++i) f.TextBoxes(i).Render();
        for (int i = 1; i <= f.CmdFormats.UBound(); ++i) f.CmdFormats(i).Render();
        FIBITMAP* shot = tk::test::BackBuffer(mod_QuillonEx::EngineDevice(), 1024, 728);
        init_->EndRender();
        f.DxForm().SetVisible(tk::kFalse);
        if (check) check(shot);
        const std::string golden = std::string(QX_TEST_DATA_DIR) + "/" + name;
        if (tk::test::UpdatingGolden()) {
            EXPECT_TRUE(FreeImage_Save(FIF_PNG, shot, golden.c_str(), 0));
        } else {
            EXPECT_EQ(tk::test::CompareWithGolden(shot, golden), 0) << "pixels differ from " << golden;
        }
        FreeImage_Unload(shot);
    }

    inline static platform::sys::TestClock* clock_ = nullptr;
    inline static platform::window::HWND window_ = 0;
    inline static std::filesystem::path* logDir_ = nullptr;
    inline static tk::UI_clsInit* init_ = nullptr;
    std::vector<std::string> traps_;
};

// The sample installation's draw window beside its hall notice, which tells the prize won: the
// win marker, placed 35 pixels left of and 38 pixels above whichever slot is won, lies inside the
// draw window, clear of its labels and clear of the notice; the won slot and the prize display
// are not under the notice either.
TEST_F(HallBuilders, TheSampleDrawWindowKeepsEveryWinMarkerClearOfItsLabelsAndTheNotice) {
    struct Box {
        float left, top, width, height;
        bool Meets(const Box& o) const {
            return left < o.left + o.width && o.left < left + width && top < o.top + o.height && o.top < top + height;
        }
        bool Holds(const Box& o) const {
            return o.left >= left && o.top >= top && o.left + o.width <= left + width && o.top + o.height <= top + height;
        }
    };
    const int16_t draw = CreateFormFromXml(u"\u7b7e\u5230", Mod_Game::HallUiRoot, 0);  // 签到
    const int16_t notice = CreateFormFromXml(u"\u5927\u5385\u63d0\u793a", Mod_Game::HallUiRoot, 0);  // 大厅提示
    ASSERT_GT(draw, 0);
    ASSERT_GT(notice, 0);
    FormRecord& d = Forms(draw);
    ASSERT_GE(d.Pictures.UBound(), 12);
    ASSERT_GE(d.Labels.UBound(), 5);
    const tk::UI_clsForm& n = Forms(notice).DxForm();
    const Box noticeBox{static_cast<float>(n.Left()), static_cast<float>(n.Top()), static_cast<float>(n.width()),
                        static_cast<float>(n.height())};
    const Box window{static_cast<float>(d.DxForm().Left()), static_cast<float>(d.DxForm().Top()),
                     static_cast<float>(d.DxForm().width()), static_cast<float>(d.DxForm().height())};
    const auto boxOf = [](const tk::UI_clsPicture& p) { return Box{p.Left(), p.Top(), p.width(), p.height()}; };
    const tk::UI_clsPicture& marker = d.Pictures(12);
    EXPECT_FALSE(boxOf(d.Pictures(9)).Meets(noticeBox)) << "the prize display";
    for (int slot = 1; slot <= 8; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const tk::UI_clsPicture& s = d.Pictures(slot);
        const Box star{s.Left() - 35, s.Top() - 38, marker.width(), marker.height()};
        EXPECT_TRUE(window.Holds(star));
        EXPECT_FALSE(star.Meets(noticeBox));
        EXPECT_FALSE(boxOf(s).Meets(noticeBox));
        for (int l = 1; l <= d.Labels.UBound(); ++l) {
            const tk::UI_clsLabel& label = d.Labels(l);
            EXPECT_FALSE(star.Meets(Box{label.Left(), label.Top(), label.width(), label.height()})) << "label " << l;
        }
    }
}

TEST_F(HallBuilders, TheReclaimWindowIsBuiltHiddenOnItsFirstPageWithItsNoticePanel) {
    Mod_CreateForm::Create_RoomReclaim();
    const int16_t w = eo::RoomReclaimForm;
    ASSERT_GT(w, 0);
    FormRecord& f = Forms(w);
    EXPECT_FALSE(f.DxForm().Visible());
    EXPECT_EQ(f.DxForm().Tag(), u"1");
    EXPECT_EQ(f.Buttons(3).State() & 8, 8);
    ASSERT_EQ(f.Louvers.UBound(), 1);
    tk::UI_clsLouver& notice = f.Louvers(1);
    EXPECT_FALSE(notice.Visible());
    EXPECT_EQ(notice.Left(), f.DxForm().Left() + 219);
    EXPECT_EQ(notice.Top(), f.DxForm().Top() + 200);
    EXPECT_EQ(notice.width(), 280);
    EXPECT_EQ(notice.height(), 20);
    EXPECT_EQ(f.Pictures.UBound(), 12);
    EXPECT_EQ(f.TextBoxes.UBound(), 6);
    EXPECT_TRUE(traps_.empty());
    ExpectDrawn(w, "built_reclaim.png");
}

// The shop's and the reclaim window's notices ("购买香烟成功", "操作太频繁！！") open in the panel
// their builders place; no slot's picture, label, button or quantity box of the sample
// description lies over it, so a notice is read whole.
TEST_F(HallBuilders, TheShopAndReclaimNoticesLieClearOfEverySlot) {
    ASSERT_TRUE(Mod_Game::CreateHallForms());
    Mod_CreateForm::Create_RoomReclaim();
    for (const auto& [w, name] : {std::pair{eo::RoomShopForm, "商城"}, std::pair{eo::RoomReclaimForm, "回收"}}) {
        SCOPED_TRACE(name);
        ASSERT_GT(w, 0);
        FormRecord& f = Forms(w);
        ASSERT_EQ(f.Louvers.UBound(), 1);
        const tk::UI_clsLouver& notice = f.Louvers(1);
        auto clear = [&](const auto& c) {
            return c.Left() + c.width() <= notice.Left() || c.Left() >= notice.Left() + notice.width() ||
                   c.Top() + c.height() <= notice.Top() || c.Top() >= notice.Top() + notice.height();
        };
        for (int i = 1; i <= f.Pictures.UBound(); ++i) EXPECT_TRUE(clear(f.Pictures(i))) << "picture " << i;
        for (int i = 1; i <= f.Labels.UBound(); ++i) EXPECT_TRUE(clear(f.Labels(i))) << "label " << i;
        for (int i = 1; i <= f.Buttons.UBound(); ++i) EXPECT_TRUE(clear(f.Buttons(i))) << "button " << i;
        for (int i = 1; i <= f.TextBoxes.UBound(); ++i) EXPECT_TRUE(clear(f.TextBoxes(i))) << "text box " << i;
    }
}

// The hall's texts at their longest, as the hall server stand-in (tools/hallpeer) and the
// sample's data give them: a nickname as long as the registration allows (eight Chinese
// characters), gold of seven digits, an account number of five, the room list's longest room
// name, the shop's and the reclaim window's totals for 99 of the dearest goods (10000 gold),
// pages and counters of three digits, the rose task's day limit 200, the room threshold notice
// for the 20000 of the sample's 高手场 and the question of a room's unfinished game.
struct HallFill {
    const char* window;   // the window's name in the description, or one of the two questions
    const char* control;  // "Lab5", or "Lis1" with `column`
    const char* text;
    int16_t column = 0;
    int16_t rows = 1;
};
constexpr const char* kLongNickname = qxtest::kLongestNickname;
const std::vector<HallFill> kHallFills = {
    {"大厅", "Lab18", kLongNickname},
    {"大厅", "Lab22", "9999999"},
    {"大厅", "Lab26", "99999"},
    {"大厅", "Lis1", "10", 0, 10},
    {"大厅", "Lis1", kLongNickname, 1, 10},
    {"大厅", "Lis1", "9999999", 2, 10},
    {"商城", "Lab20", "999/999"},
    {"大厅物品", "Lab2", "999/999"},
    {"签到", "Lab3", "999"},
    {"签到", "Lab5", "999"},
    {"捐献", "Lab3", "99999"},
    {"捐献", "Lab5", "999/999"},
    {"捐献", "Lab7", "200/200"},
    {"捐献", "Lab9", "200/200"},
    {"下载框", "Lab1", "游戏下载"},
    {"下载框", "Lab2", "竞技场-周末竞技"},
    {"下载提问", "Lab2", "周末竞技未安装，是否下载？"},
};

// Every window of the sample description (and the two questions built from the exit prompt's
// entry) with those texts written in: each text whole in its label or column, inside its window,
// clear of the other texts of its window, a list's cells on one line.
TEST_F(HallBuilders, EveryTextFitsItsPlaceAndRunsIntoNoOther) {
    ASSERT_TRUE(Mod_Game::CreateHallForms());
    Mod_CreateForm::Create_RoomReclaim();
    Mod_CreateForm::Create_LoadDownShow();
    Mod_CreateForm::Create_loadDownQuery();
    Mod_CreateForm::Create_LastGameQuery();
    Mod_CreateForm::create_RoseContribute();
    const std::map<std::string, int16_t> built = {
        {"大厅", eo::RoomForm},           {"大厅退出提示", eo::ExitQueryForm},   {"商城", eo::RoomShopForm},
        {"大厅物品", eo::RoomPropForm},   {"签到", eo::RoomCheckForm},          {"大厅提示", eo::RoomMsgForm},
        {"消息列表", eo::MessageListForm}, {"消息内容", eo::MessageDetailForm}, {"窗体边框-左", eo::BianKuangLeftForm},
        {"窗体边框-上", eo::BianKuangTopForm}, {"窗体边框-右", eo::BianKuangRightForm},
        {"窗体边框-下", eo::BianKuangBottomForm}, {"回收", eo::RoomReclaimForm}, {"下载框", eo::LoadDownShowForm},
        {"捐献", eo::RoseContributeForm},
    };
    std::vector<std::pair<std::string, int16_t>> windows = {{"下载提问", eo::loadDownQueryForm},
                                                            {"未完游戏提问", eo::LastGameQueryForm}};
    for (const platform::xml::Element& e : Mod_Game::HallUiRoot.ChildElements()) {
        const std::string name = platform::text::ToUtf8(e.Name());
        const auto b = built.find(name);
        windows.emplace_back(name, b != built.end() ? b->second : CreateFormFromXml(e.Name(), Mod_Game::HallUiRoot, 0));
    }
    // The shop's and the reclaim window's slot totals, each slot's label after its quantity.
    for (int16_t slot = 1; slot <= 9; ++slot) {
        Forms(eo::RoomShopForm).Labels(2 * slot + 1).Setcaption(u"990000\u91d1\u5e01");  // 金币
        Forms(eo::RoomShopForm).Labels(2 * slot + 1).SetVisible(tk::kTrue);
        if (slot > 6) continue;
        Forms(eo::RoomReclaimForm).Labels(2 * slot + 1).Setcaption(u"990000\u91d1");  // 金
        Forms(eo::RoomReclaimForm).Labels(2 * slot + 1).SetVisible(tk::kTrue);
    }
    // The room tiles: the longest room name of the list.
    for (int16_t tile = 2; tile <= 16; ++tile) {
        Forms(eo::RoomForm).Labels(tile).Setcaption(u"\u5468\u672b\u7ade\u6280");  // 周末竞技
        Forms(eo::RoomForm).Labels(tile).SetVisible(tk::kTrue);
    }
    for (const HallFill& fill : kHallFills) {
        const auto w = std::find_if(windows.begin(), windows.end(), [&](const auto& p) { return p.first == fill.window; });
        ASSERT_NE(w, windows.end()) << fill.window;
        FormRecord& f = Forms(w->second);
        const std::string control = fill.control;
        const int32_t index = std::stoi(control.substr(3));
        const std::u16string text = platform::text::FromUtf8(fill.text);
        if (control.rfind("Lab", 0) == 0) {
            ASSERT_TRUE(f.Labels.Holds(index)) << fill.window << " " << control;
            f.Labels(index).Setcaption(text);
            f.Labels(index).SetVisible(tk::kTrue);
            continue;
        }
        auto& list = f.ListBoxes(index);
        while (list.Count() < fill.rows) list.add(u"", 0, u"", 0xFFFFFFFFu);
        for (int16_t r = 1; r <= fill.rows; ++r) list.SetColumnText(r, fill.column, text);
    }
    // The notice of a room's threshold and the question of an unfinished game, as the hall
    // writes and places them.
    Services().ShowRoomMsg(u"\u60a8\u7684\u91d1\u5e01\u4e0d\u591f\u623f\u95f4\u95e8\u69db(20000)\uff0c"
                           u"\u4e0d\u80fd\u8fdb\u5165\u8be5\u623f\u95f4\uff01");  // 您的金币不够房间门槛(20000)，不能进入该房间！
    Mod_Room::roominfo.assign(1, RoomRecord{});
    for (auto [id, roomId, name] : {std::tuple{31, 301, u"周末竞技"}, std::tuple{32, 302, u"每日竞技"}}) {
        RoomRecord r;
        r.id = id;
        r.Roomid = roomId;
        r.na = name;
        r.parentName = u"竞技场";
        Mod_Room::roominfo.push_back(r);
    }
    Services().chooseEnterGame({u"301", u"127.0.0.1", u"23456", u"1", u"302", u"127.0.0.1", u"23457"});
    Mod_Room::roominfo.assign(1, RoomRecord{});
    for (const auto& [name, w] : windows) {
        ASSERT_GT(w, 0) << name;
        FormRecord& f = Forms(w);
        const auto& d = f.DxForm();
        const qxtest::TextRect window{float(d.Left()), float(d.Top()), float(d.width()), float(d.height())};
        for (const std::string& m : qxtest::Misfits(name, window, qxtest::TextsOf(f))) ADD_FAILURE() << m;
    }
}

TEST_F(HallBuilders, TheTwoQuestionsAreWindowsOfTheirOwnWithTheirButtonsMoved) {
    const int16_t prompt = CreateFormFromXml(u"\u5927\u5385\u9000\u51fa\u63d0\u793a", Mod_Game::HallUiRoot, 0);
    ASSERT_GT(prompt, 0);
    const float b1 = Forms(prompt).Buttons(1).Left(), b2 = Forms(prompt).Buttons(2).Left();
    Mod_CreateForm::Create_loadDownQuery();
    Mod_CreateForm::Create_LastGameQuery();
    const int16_t offer = eo::loadDownQueryForm, last = eo::LastGameQueryForm;
    ASSERT_GT(offer, 0);
    ASSERT_GT(last, 0);
    EXPECT_NE(offer, prompt);
    EXPECT_NE(last, offer);
    struct Case {
        int16_t w;
        const char16_t *yes, *no;
    };
    for (const Case& c : {Case{offer, u"\u4e0b \u8f7d", u"\u53d6 \u6d88"}, Case{last, u"\u662f", u"\u5426"}}) {
        FormRecord& f = Forms(c.w);
        EXPECT_FALSE(f.DxForm().Visible());
        EXPECT_EQ(f.Buttons(1).Left(), b1 + 26);
        EXPECT_EQ(f.Buttons(2).Left(), b2 - 26);
        EXPECT_EQ(f.Buttons(3).Left(), b2 - 26);
        EXPECT_FALSE(f.Buttons(2).Visible());
        EXPECT_FALSE(f.Buttons(2).Enabled());
        EXPECT_EQ(f.Buttons(1).caption(), c.yes);
        EXPECT_EQ(f.Buttons(3).caption(), c.no);
        EXPECT_EQ(f.Labels(2).caption(), u"");
    }
    // The exit prompt itself keeps its entry's buttons.
    EXPECT_EQ(Forms(prompt).Buttons(1).Left(), b1);
    EXPECT_EQ(Forms(last).Labels(2).Left(), static_cast<float>(Forms(last).DxForm().Left() + 16));
    EXPECT_EQ(Forms(last).Labels(2).width(), 260);
    EXPECT_EQ(Forms(last).DxForm().Tag(), u"");
    EXPECT_TRUE(traps_.empty());
    ExpectDrawn(offer, "built_download_question.png");
    ExpectDrawn(last, "built_lastgame_question.png");
}

// The entry reply for a room while another room's game is unfinished: the question built on
// demand, its text naming that room's category and name, and the window as the user sees it.
TEST_F(HallBuilders, TheUnfinishedGameQuestionNamesTheRoom) {
    Mod_Room::roominfo.assign(1, RoomRecord{});
    for (auto [id, roomId, name] : {std::tuple{11, 101, u"新手场"}, std::tuple{12, 102, u"高手场"}}) {
        RoomRecord r;
        r.id = id;
        r.Roomid = roomId;
        r.na = name;
        r.parentName = u"金币场";
        Mod_Room::roominfo.push_back(r);
    }
    ASSERT_EQ(eo::LastGameQueryForm, 0);
    Services().chooseEnterGame({u"101", u"127.0.0.1", u"23456", u"1", u"102", u"127.0.0.1", u"23457"});
    const int16_t w = eo::LastGameQueryForm;
    ASSERT_GT(w, 0);
    EXPECT_TRUE(Forms(w).DxForm().Visible());
    EXPECT_EQ(Forms(w).Labels(2).caption(), u"<c:255,255,255,0>金币场高手场房间的游戏还在进行,是否继续？</c>");
    EXPECT_TRUE(traps_.empty());
    ExpectDrawn(w, "lastgame_question_asked.png");
    Mod_Room::roominfo.assign(1, RoomRecord{});
}

TEST_F(HallBuilders, TheDownloadListAndTheRoseDonation) {
    Mod_CreateForm::Create_LoadDownShow();
    const int16_t list = eo::LoadDownShowForm;
    ASSERT_GT(list, 0);
    EXPECT_FALSE(Forms(list).DxForm().Visible());
    EXPECT_FALSE(Forms(list).Buttons(2).Visible());
    EXPECT_FALSE(Forms(list).Buttons(2).Enabled());
    EXPECT_EQ(Forms(list).Labels(2).caption(), u"");
    EXPECT_EQ(Forms(list).ProgressBars.UBound(), 1);

    Mod_CreateForm::create_RoseContribute();
    const int16_t rose = eo::RoseContributeForm;
    ASSERT_GT(rose, 0);
    FormRecord& f = Forms(rose);
    EXPECT_FALSE(f.DxForm().Visible());
    EXPECT_TRUE(f.DxForm().canmove());
    for (int32_t i = 1; i <= f.Pictures.UBound(); ++i) {
        EXPECT_TRUE(f.Pictures(i).Visible());
        EXPECT_FALSE(f.Pictures(i).canmove());
    }
    EXPECT_TRUE(f.Buttons(4).Enabled());
    EXPECT_EQ(f.TextBoxes(1).text(), u"0");
    ASSERT_EQ(f.CmdFormats.UBound(), 1);
    EXPECT_GT(f.CmdFormats(1).GetTextHeight(), 20);  // the three rule lines
    EXPECT_TRUE(f.CmdFormats(1).Visible());
    EXPECT_EQ(f.CmdFormats(1).Cmd_String(), Mod_CreateForm::kRoseRules);
    EXPECT_TRUE(traps_.empty());
    ExpectDrawn(list, "built_download_list.png");
    // The rule lines are drawn inside the message panel, white with green numbers.
    ExpectDrawn(rose, "built_rose.png", [&](FIBITMAP* shot) {
        auto& panel = Forms(rose).CmdFormats(1);
        EXPECT_GT(TextPixels(shot, panel.Left(), panel.Top(), panel.width(), 60), 200);
    });
}

// The two download windows as the launcher's messages open them: each at its designed place
// however the user left it, and the list's button 2 with the skin element and the tooltip of
// its pause / continue state.
TEST_F(HallBuilders, TheDownloadWindowsOpenAtTheirPlaceAndButtonTwoFollowsPauseAndContinue) {
    namespace fn = Mod_Function;
    constexpr int32_t kGame = 16777218;
    fn::ResetLoadDown();
    myinfo = MyInfoRecord{};
    myinfo.loadDownList.assign(1, LoadDownRecord{});
    myinfo.gameId = kGame;
    myinfo.roomName = u"\u724c\u684c";  // 牌桌
    myinfo.roomRid = 57;
    myinfo.gameFolder = u"qxgame50";
    platform::window::CreateParams p;
    p.title = u"launcher";
    p.style.remote = false;
    const platform::window::HWND launcher = platform::window::CreateWindow(p);
    ASSERT_NE(launcher, 0);
    auto expectAtItsPlace = [](int16_t w) {
        FormRecord& f = Forms(w);
        EXPECT_TRUE(f.DxForm().Visible());
        EXPECT_EQ(f.DxForm().Left(), f.DesignLeft);
        EXPECT_EQ(f.DxForm().Top(), f.DesignTop);
        EXPECT_EQ(eo::SelectedControlKey, u"Form" + platform::text::FromUtf8(std::to_string(w)));
    };

    // The question, asked again after the user dragged it away.
    fn::OnUpdateOffer(kGame, 1);
    const int16_t question = eo::loadDownQueryForm;
    ASSERT_GT(question, 0);
    expectAtItsPlace(question);
    const float buttonOffset = Forms(question).Buttons(1).Left() - Forms(question).DxForm().Left();
    InterFace().ControlMove(question, 5, 7);
    fn::loadDownQuery_ButtonClick(3);
    fn::OnUpdateOffer(kGame, 1);
    expectAtItsPlace(question);
    EXPECT_EQ(Forms(question).Buttons(1).Left() - Forms(question).DxForm().Left(), buttonOffset);
    fn::loadDownQuery_ButtonClick(1);  // queued

    // The list, with button 2 following the pause and continue presses.
    fn::RememberLauncherWindow(kGame, launcher);
    fn::OnPackageSize(kGame, 1000);
    const int16_t list = eo::LoadDownShowForm;
    ASSERT_GT(list, 0);
    expectAtItsPlace(list);
    tk::UI_clsButton& pause = Forms(list).Buttons(2);
    const std::u16string skin = Forms(list).Buttons(1).SkinName();
    ASSERT_FALSE(skin.empty());
    int press = 0;
    for (const char16_t* text : {u"\u6682\u505c", u"\u5f00\u59cb", u"\u6682\u505c"}) {  // 暂停, 开始, 暂停
        SCOPED_TRACE(press);
        EXPECT_EQ(pause.Tag(), text);
        EXPECT_EQ(pause.SkinName(), skin);
        EXPECT_EQ(pause.ButtonSkinName(), text);
        EXPECT_EQ(pause.tooltiptext(), text);
        EXPECT_FALSE(pause.Visible());  // built hidden; nothing here shows it
        fn::LoadDownShow_ButtonClick(2);
        ++press;
    }
    // The user dragged the list away; the next package size shows it at its place again.
    InterFace().ControlMove(list, 5, 7);
    fn::OnPackageSize(kGame, 2000);
    expectAtItsPlace(list);
    EXPECT_TRUE(traps_.empty());

    platform::window::PumpMessages();
    platform::window::DestroyWindow(launcher);
    fn::ResetLoadDown();
    myinfo = MyInfoRecord{};
}

TEST_F(HallBuilders, FrameStripsAreBuiltHiddenAndFixedAndAMissingEntryIsLogged) {
    Mod_CreateForm::create_BianKuangTop();
    ASSERT_GT(eo::BianKuangTopForm, 0);
    EXPECT_FALSE(Forms(eo::BianKuangTopForm).DxForm().Visible());
    EXPECT_FALSE(Forms(eo::BianKuangTopForm).DxForm().canmove());
    EXPECT_EQ(Forms(eo::BianKuangTopForm).Buttons.UBound(), 3);

    // Without the reclaim entry: no window, each step logged, entry 0 left as it was.
    clsOperXML xml;
    std::string text = platform::text::ToUtf8(ReadBase64File(std::string(QX_INSTALL_DIR) + "/data/UI/dating.xml"));
    for (const std::string tag : {"<\xe5\x9b\x9e\xe6\x94\xb6 ", "</\xe5\x9b\x9e\xe6\x94\xb6>"}) {  // 回收
        const size_t at = text.find(tag);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + (tag[1] == '/' ? 2 : 1), "x");
    }
    Mod_Game::HallUiRoot = xml.LoadXMLString(platform::text::FromUtf8(text));
    Forms(0).DxForm().SetVisible(tk::kTrue);
    const int16_t count = FormCount();
    Mod_CreateForm::Create_RoomReclaim();
    EXPECT_EQ(eo::RoomReclaimForm, 0);
    EXPECT_EQ(FormCount(), count);
    EXPECT_TRUE(Forms(0).DxForm().Visible());
    EXPECT_EQ(Forms(0).Louvers.UBound(), 0);
    ASSERT_FALSE(traps_.empty());
    for (const std::string& t : traps_) EXPECT_EQ(t, "Create_RoomReclaim/Mod_CreateForm");
}

}  // namespace
