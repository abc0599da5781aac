// Using the game window, in-process on bare windows and the test clock: the sounds' file names
// and engine calls (recorded by a sound table in place of the engine's), the settings file and
// window, the exit question and the Esc key, the click routing with its click sound, the chat
// limits, the player menu, the props bag's synthesis, the frame's edges, the main bar's bet box
// and pages, and the window's fitting to the work area.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Events.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_FunctionFrame.h"
#include "cardgame/Mod_FunctionGoods.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/Mod_FunctionSound.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsIniFile.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/system/WebPage.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/TestPaths.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace mf = Mod_Function;
namespace eo = Mod_EngineOper;
using platform::text::FromUtf8;
using platform::text::ToUtf8;

// The lambdas in SoundTable capture nothing, so what they record goes here, at namespace scope.
// SetUp empties the list, and tests clear it again wherever they compare the calls of a single
// step.
std::vector<std::string> g_sounds;

// Engine paths arrive in GBK and are compared in UTF-8, without their folder. A path with no slash
// comes back whole, because find_last_of then gives npos and npos + 1 wraps to 0.
std::string FileOf(const char* path) {
    const std::string p = platform::text::GbkToUtf8(path);
    return p.substr(p.find_last_of('/') + 1);
}

// Each entry writes one line into g_sounds in place of playing. The return values differ on
// purpose: 77 can only be a music handle and 42 only a seat's sound, so a test can tell from a
// number which engine call it came from.
mod_QuillonEx::QuillonExportTable SoundTable() {
    mod_QuillonEx::QuillonExportTable t;
    t.PlayBGMSound = [](const char* p) { g_sounds.push_back("music " + FileOf(p)); return int32_t{77}; };
    t.PlayUISound = [](const char* p) { g_sounds.push_back("ui " + FileOf(p)); return int32_t{1}; };
    // std::to_string prints six decimals, so a volume of 0.3 is "0.300000" and its first three
    // characters "0.3" are kept. This also hides the float's rounding error.
    t.SetVolume = [](int32_t g, float v) { g_sounds.push_back("volume " + std::to_string(g) + " " + std::to_string(v).substr(0, 3)); };
    t.CloseUserSound = [](int32_t h) { g_sounds.push_back("close " + std::to_string(h)); return int32_t{0}; };
    t.Card_PlayGameSound = [](int32_t seat, const char* p, int32_t loop) {
        g_sounds.push_back("game " + std::to_string(seat) + " " + FileOf(p) + " " + std::to_string(loop));
        return int32_t{42};
    };
    return t;
}

// Gives each test an own program folder, the recording sound table and known values for the
// globals that the game modules share. Tests therefore do not depend on what ran before them, as
// long as a global that a test changes is set again here, in TearDown or by the test itself.
class GameWindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        qxclient::ResetClient();
        // The process id in the folder name keeps test processes that run at the same time out of
        // each other's settings files. Leftovers under the same name are removed before the
        // folders are made.
        dir_ = fs::temp_directory_path() / ("qx_c52_events_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "games" / "tolmar" / "ini");
        Mod_Game::SetProgramFolder((dir_ / "games" / "tolmar").string());
        Mod_Game::SetFolders();
        mod_QuillonEx::SetExports(SoundTable());
        g_sounds.clear();
        // A fixed seed makes the random choice of sounds repeatable. The ini sections that the
        // tests write also hold a single entry (num is 1), so the choice among them has one
        // outcome.
        mf::SeedSoundRandom(7);
        mf::EffectSwitch = mf::OperationSoundSwitch = 1;
        mf::BgmHandle = 0;
        eo::MouseButton = 1;
        Mod_Function::ResetChatSends();
        Mod_Function::SortPrizeState = 0;
        Mod_RecMsg::TaskText.clear();
        // A probed call becomes one string, its name and then its arguments with a space before
        // each, as in "ShowResultByindex 12". Tests compare the whole list, so an unexpected call
        // or a changed order fails too.
        mf::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& a) {
            std::string s(name);
            for (const auto& x : a) s += " " + ToUtf8(x);
            calls_.push_back(s);
        };
        // A trapped error is kept as procedure, module and number, for example
        // "PlaySoundNew,Mod_Function,9". The last argument is dropped, so tests do not depend on
        // the message's wording.
        platform::sys::SetTrapSink([this](const std::string& proc, const std::string& module, int number, const std::string&) {
            traps_.push_back(proc + "," + module + "," + std::to_string(number));
        });
    }
    void TearDown() override {
        // The probe holds a pointer to this fixture, which is destroyed after TearDown, so it must
        // be taken out before another test can make a probed call.
        mf::CallProbe = nullptr;
        mf::SynthesizeList.clear();
        // One blank element stays because the goods are counted from 1: element 0 is a filler and
        // MyGoodsCount leaves it out.
        mf::MyGoods.assign(1, {});
        mf::MyGoodsCount = 0;
        RoundRecord::ReportMade = RoundRecord::RecordUploaded = 0;
        qxclient::ResetClient();
        fs::remove_all(dir_);
    }
    // Makes a hidden window with just the given numbers of controls and returns its form number. A
    // test stores that number in FormNames, where the handlers look for their windows. Starting
    // hidden means that a window found visible later was shown by the test or by the code under
    // test.
    static int16_t Window(int buttons, int labels = 0, int pictures = 0, int animations = 0, int lists = 0, int texts = 0) {
        const int16_t f = qxclient::BareWindow({.labels = labels, .pictures = pictures, .animations = animations, .buttons = buttons,
                                                .lists = lists, .textBoxes = texts, .visible = false});
        Mod_Form::Forms(f).DxForm().SetVisible(toolkit::kFalse);
        return f;
    }
    static toolkit::UI_clsForm& Dx(int16_t f) { return Mod_Form::Forms(f).DxForm(); }
    static bool Shown(int16_t f) { return Dx(f).Visible() != 0; }
    // Writes section, key and value triples into ogg.ini, from which PlaySoundNew takes the last
    // part of a sound's name. It must run before the sound is asked for.
    void OggIni(const std::vector<std::tuple<std::u16string, std::u16string, std::u16string>>& keys) {
        clsIniFile ini;
        ini.SetINIFileName(FromUtf8(Mod_Game::GameIniPath) + u"ogg.ini");
        for (const auto& [s, k, v] : keys) ini.WriteIniKey(s, k, v);
    }
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& c : calls_) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // A request leaves a stamp of the clock in KeepAliveCurrTime (no server is needed).
    bool SentNow() const { return Mod_Game::KeepAliveCurrTime == platform::sys::timeGetTime(); }

    // The clock moves only through Advance, so stamps can be compared for equality. It starts well
    // above 0, so that a KeepAliveCurrTime which a test has set to 0 cannot be mistaken for a
    // request sent now.
    platform::sys::TestClock clock_{500000};
    fs::path dir_;
    std::vector<std::string> calls_, traps_;
};

// ---- sounds ----------------------------------------------------------------------------------

TEST_F(GameWindowEvents, SoundNamesByKindVoiceAndSoundList) {
    // These entries supply the name's tail. A section with num and numbered keys offers a choice
    // of tails, while a card type is looked up by a composed key: type 17 with key 9 finds
    // Card_17_0_0_9 and gives "F".
    OggIni({{u"洗牌", u"num", u"1"}, {u"洗牌", u"1", u"F"}, {u"报牌", u"Card_212_0_0_0", u"F"},
            {u"报牌", u"Card_17_0_0_9", u"F"}, {u"0分", u"num", u"1"}, {u"0分", u"1", u"S"},
            {u"点击按钮", u"num", u"1"}, {u"点击按钮", u"1", u"02"}});
    // One call of PlaySoundNew with the seat's state before it. A score of -1 means that no call
    // is voiced, since 0 is a real call with a sound of its own. A target of 2 sends the sound to
    // the interface channel and not to the seat.
    struct Case {
        int32_t seat;
        int sex, voice, playMode;
        uint8_t kind;
        std::u16string src;
        int16_t number, score, type, attach, key;
        uint8_t target;
        std::string played;
    };
    // The name is v0000, the kind, a digit, the voice in two digits and the tail. For kind 2 the
    // digit follows Sex: 1 gives 3 and 2 gives 2. The kind 3 and 4 rows have 1 there although Sex
    // is 2. So kind 2, Sex 1, voice 1, tail F and OutMode 2 make v0000 2 3 01 F 2.
    const std::vector<Case> cases = {
        {1, 1, 2, 0, 1, u"", 5, -1, 0, 0, 0, 0, "game 1 v0000130205.ogg 0"},      // phrase 5, Sex 1, voice 2
        {1, 1, 2, 0, 1, u"", 0, -1, 0, 0, 0, 0, "game 1 v00001302.ogg 0"},        // no phrase number
        {1, 1, 2, 0, 1, u"", 12, -1, 0, 0, 0, 0, "game 1 v0000130212.ogg 0"},
        {0, 2, 1, 0, 3, u"洗牌", 0, -1, 0, 0, 0, 0, "game 0 v00003101F.ogg 0"},     // shuffle
        {2, 2, 3, 1, 2, u"", 0, -1, 212, 0, 0, 0, "game 2 v00002203F0.ogg 0"},      // bomb: always 0
        {0, 1, 1, 1, 2, u"", 0, -1, 17, 0, 9, 0, "game 0 v00002301F1.ogg 0"},       // a single led
        {0, 1, 1, 2, 2, u"", 0, -1, 17, 0, 9, 0, "game 0 v00002301F2.ogg 0"},       // a single that beats
        {0, 1, 1, 0, 2, u"", 0, -1, 17, 0, 9, 0, "game 0 v00002301F.ogg 0"},        // neither
        {0, 1, 1, 1, 2, u"", 0, -1, 99, 0, 0, 0, "game 0 v00002301.ogg 0"},         // no sound for the type
        {0, 2, 1, 0, 2, u"", 0, 0, 0, 0, 0, 0, "game 0 v00002201S0.ogg 0"},         // a call of 0: section 0分
        {0, 2, 1, 0, 4, u"点击按钮", 0, -1, 0, 0, 0, 2, "ui v0000410102.ogg"},       // the click
    };
    for (const auto& c : cases) {
        // Clearing the table first keeps the Sex, VoiceNo and OutMode of the previous case from
        // colouring this one when the seat changes.
        TableRecords::ClearMyTableInfo();
        auto& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(c.seat)];
        p.Sex = c.sex;
        p.VoiceNo = static_cast<int16_t>(c.voice);
        p.OutMode = c.playMode;
        g_sounds.clear();
        const int32_t r = mf::PlaySoundNew(c.seat, c.kind, c.src, c.number, c.score, c.type, c.attach, c.key, 0, c.target);
        EXPECT_EQ(g_sounds, std::vector<std::string>{c.played}) << c.played;
        // The recorded interface call returns 1, yet PlaySoundNew gives 0 for target 2: the
        // engine's value is handed on for a seat's sound only.
        EXPECT_EQ(r, c.target == 2 ? 0 : 42) << c.played;
    }
}

TEST_F(GameWindowEvents, FreeVoiceIsChosenAndSwitchesGateTheSounds) {
    auto& seats = TableRecords::MyTableInfo.Players;
    // A VoiceNo of 0 makes PlaySoundNew pick a voice and store it in the seat. With three voices
    // and two of them taken by the other seats, one is left, so the expected value holds whatever
    // the random numbers are: 1 and 3 taken leaves 2.
    for (auto [a, b, expected] : {std::tuple{1, 3, 2}, {1, 2, 3}, {3, 2, 1}}) {
        seats[0].VoiceNo = 0;
        seats[1].VoiceNo = static_cast<int16_t>(a);
        seats[2].VoiceNo = static_cast<int16_t>(b);
        mf::PlaySoundNew(0, 2, u"不要", 0, -1, 0, 0, 0, 0, 0);
        EXPECT_EQ(seats[0].VoiceNo, expected);
    }
    // Music: a new one closes the old one; with the music switched off it is only closed.
    g_sounds.clear();
    // Target 1 is the music channel. No music is running yet, so nothing is closed first. The
    // volume of group 1 is set before the start, and the returned 77 is kept in BgmHandle for the
    // later close.
    mf::PlaySoundNew(0, 3, u"背景", 0, -1, 0, 0, 0, -1, 1);
    EXPECT_EQ(mf::BgmHandle, 77);
    mf::EffectSwitch = 0;
    mf::PlaySoundNew(0, 3, u"背景", 0, -1, 0, 0, 0, -1, 1);
    EXPECT_EQ(mf::BgmHandle, 0);
    // This switch silences the seats' sounds and the button click alike, so the last two calls
    // leave no trace in the list compared below.
    mf::OperationSoundSwitch = 0;
    EXPECT_EQ(mf::PlaySoundNew(0, 3, u"洗牌", 0, -1, 0, 0, 0, 0, 0), 0);
    mf::PlaySoundNew(0, 4, u"点击按钮", 0, -1, 0, 0, 0, 0, 2);
    // The list was cleared before the first music call and covers all four calls since: the start
    // gave two lines, the call with music off gave the close, and the two gated calls gave none.
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"volume 1 0.3", "music v00003101.ogg", "close 77"}));
}

TEST_F(GameWindowEvents, SeatOutsideTheTableIsRefusedAndLogged) {
    // The table has seats 0 to 2. The values lie just above, below and far beyond that range. The
    // error is trapped inside PlaySoundNew, so the caller gets 0 and no exception, and the engine
    // is not reached.
    for (int32_t seat : {3, -1, 200}) {
        traps_.clear();
        g_sounds.clear();
        EXPECT_EQ(mf::PlaySoundNew(seat, 2, u"不要", 0, -1, 0, 0, 0, 0, 0), 0);
        EXPECT_TRUE(g_sounds.empty());
        EXPECT_EQ(traps_, std::vector<std::string>{"PlaySoundNew,Mod_Function,9"});
    }
}

// ---- settings --------------------------------------------------------------------------------

TEST_F(GameWindowEvents, SettingsFileAndWindowButtons) {
    const std::string file = Mod_Game::GameIniPath + "GameSetting.ini";
    mf::EffectSwitch = mf::OperationSoundSwitch = 0;
    mf::GetSetting();  // no file: both on
    EXPECT_EQ(mf::EffectSwitch, 1);
    EXPECT_EQ(mf::OperationSoundSwitch, 1);
    auto& n = Mod_CreateForm::FormNames;
    n.Setting = Window(5);
    // State 8 is a button's checked look and 0 its plain one. Buttons 2 and 3 are the on and off
    // pair for the operation sounds, 4 and 5 the pair for the music.
    auto state = [&](int b) { return Mod_Form::Forms(n.Setting).Buttons(b).State(); };
    mf::Setting_ButtonClick(3);  // sounds off: written at once
    clsIniFile ini;
    ini.SetINIFileName(FromUtf8(file));
    EXPECT_EQ(ini.GetIniKey(u"操作音", u"state"), u"0");
    // A click writes the key of its own pair only. The music key reads as empty here because no
    // music button has been pressed yet.
    EXPECT_EQ(ini.GetIniKey(u"音效", u"state"), u"");
    EXPECT_EQ(mf::OperationSoundSwitch, 0);
    EXPECT_EQ(state(2), 0);
    EXPECT_EQ(state(3), 8);
    g_sounds.clear();
    // Nothing is playing at this first "off", as BgmHandle is still 0, so no close is recorded and
    // the list below begins with the volume of the start that follows.
    mf::Setting_ButtonClick(5);  // music off
    mf::Setting_ButtonClick(4);  // music on: starts it
    mf::Setting_ButtonClick(4);  // already on: no second music
    EXPECT_EQ(g_sounds, (std::vector<std::string>{"volume 1 0.3", "music v00003101.ogg"}));
    EXPECT_EQ(mf::BgmHandle, 77);
    mf::Setting_ButtonClick(5);
    EXPECT_EQ(mf::BgmHandle, 0);
    EXPECT_EQ(g_sounds.back(), "close 77");
    // A start reads the file; 2 under "state" plays (not 0) but checks "off", and neither
    // button of the pair changes it.
    ini.WriteIniKey(u"操作音", u"state", u"2");
    // The music switch comes back as 0 because the last music click was "off" and had written it.
    // The operation sound comes back as the raw 2, not turned into 1.
    mf::GetSetting();
    EXPECT_EQ(mf::EffectSwitch, 0);
    EXPECT_EQ(mf::OperationSoundSwitch, 2);
    mf::Setting_ButtonClick(2);
    mf::Setting_ButtonClick(3);
    EXPECT_EQ(mf::OperationSoundSwitch, 2);
    EXPECT_EQ(state(3), 8);
    Dx(n.Setting).SetVisible(toolkit::kTrue);
    mf::Setting_ButtonClick(1);
    EXPECT_FALSE(Shown(n.Setting));
}

// ---- leaving and Esc -----------------------------------------------------------------------------

TEST_F(GameWindowEvents, ExitQuestionAnswerAndLeavingOnce) {
    auto& n = Mod_CreateForm::FormNames;
    n.ExitQuery = Window(2, 2);
    // Only the tag ExitGame opens the question; with another reason the window stays hidden.
    mf::ShowExitQuery(u"ExitRoom");
    EXPECT_FALSE(Shown(n.ExitQuery));
    mf::ShowExitQuery(u"ExitGame");
    ASSERT_TRUE(Shown(n.ExitQuery));
    EXPECT_EQ(Dx(n.ExitQuery).Tag(), u"ExitGame");
    EXPECT_EQ(Mod_Form::Forms(n.ExitQuery).Labels(2).caption(), u"您确定退出游戏返回大厅吗？");
    EXPECT_EQ(eo::PressedControlName, u"Form" + platform::text::CStr(n.ExitQuery));
    // The tag is changed by hand to detect a second opening, which would write ExitGame into it
    // again. As the tag survives, the call left the open window's contents alone.
    Dx(n.ExitQuery).SetTag(u"other");
    mf::ShowExitQuery(u"ExitGame");  // already open: only to the front
    EXPECT_EQ(Dx(n.ExitQuery).Tag(), u"other");
    mf::ExitQuery_ButtonClick(n.ExitQuery, 1);  // a tag other than ExitGame: only hidden
    EXPECT_FALSE(Mod_Game::IsExiting);
    EXPECT_FALSE(Shown(n.ExitQuery));
    EXPECT_EQ(Dx(n.ExitQuery).Tag(), u"");
    // The round record: written only when the round was reported and not yet sent.
    // (A written record is emptied in memory after it.)
    const std::vector<std::string> written{"WriteFuPan", "CleanUpFuPan"}, cleaned{"CleanUpFuPan"};
    // The first case has a report made and no upload, so the record is written before it is
    // cleaned up; the reverse order would write an emptied record. The other two cases only clean
    // up, either because the record was already sent or because nothing was reported.
    for (auto [made, uploaded, expected] : {std::tuple{1, 0, written}, {1, 1, cleaned}, {0, 0, cleaned}}) {
        // Leaving works once per session, so the flag must be taken back before each case or the
        // second and third would do nothing.
        Mod_Game::IsExiting = false;
        calls_.clear();
        RoundRecord::ReportMade = static_cast<uint8_t>(made);
        RoundRecord::RecordUploaded = static_cast<uint8_t>(uploaded);
        mf::SmokePrizeSlot = 4;  // the bet result's reveal under way
        mf::ShowExitQuery(u"ExitGame");
        // The test clock stands still between this line and the answer, so ExitTime can be
        // compared exactly.
        const uint32_t answered = platform::sys::timeGetTime();
        mf::ExitQuery_ButtonClick(n.ExitQuery, 1);
        EXPECT_TRUE(Mod_Game::IsExiting);
        EXPECT_EQ(Mod_Game::ExitTime, answered);
        EXPECT_EQ(calls_, expected);
        EXPECT_EQ(mf::SmokePrizeSlot, -1) << "the reveal steps on after the leave";
    }
    calls_.clear();
    // IsExiting is still set from the last case above. Both leaving again and asking again must
    // then return without a probed call or a shown window.
    mf::ExitGame();  // once only
    mf::ShowExitQuery(u"ExitGame");
    EXPECT_TRUE(calls_.empty());
    EXPECT_FALSE(Shown(n.ExitQuery));
}

TEST_F(GameWindowEvents, EscServesEveryOpenPanelElseAsks) {
    auto& n = Mod_CreateForm::FormNames;
    n.History = Window(1);
    n.Setting = Window(5);
    n.ExitQuery = Window(2, 2);
    n.GameMsg = Window(1, 1);
    n.LastRound = Window(0);
    Dx(n.History).SetVisible(toolkit::kTrue);
    Dx(n.Setting).SetVisible(toolkit::kTrue);
    Dx(n.LastRound).SetVisible(toolkit::kTrue);
    Dx(n.GameMsg).SetVisible(toolkit::kTrue);
    // One press closes the four open panels together, not just the topmost. Since it found
    // something to close, it does not go on to the exit question; that takes a press with nothing
    // open.
    mf::EscEvent();
    for (int16_t f : {n.History, n.Setting, n.LastRound, n.GameMsg}) EXPECT_FALSE(Shown(f)) << f;
    EXPECT_FALSE(Shown(n.ExitQuery));
    mf::EscEvent();  // nothing open: the question
    EXPECT_TRUE(Shown(n.ExitQuery));
    mf::EscEvent();  // the question open: cancelled, nothing asked anew
    EXPECT_FALSE(Shown(n.ExitQuery));
    EXPECT_EQ(Dx(n.ExitQuery).Tag(), u"");
}

// ---- clicks ----------------------------------------------------------------------------------------

TEST_F(GameWindowEvents, ClickSoundForEveryButtonLeftClicksRouted) {
    // With this entry the click's name is kind 4, digit 1, voice 01 and tail 02, the same for each
    // case below whichever window or mouse button is used.
    OggIni({{u"点击按钮", u"num", u"1"}, {u"点击按钮", u"1", u"02"}});
    auto& n = Mod_CreateForm::FormNames;
    n.History = Window(1);
    n.GameMsg = Window(1);
    n.AffirmChip = Window(2);
    const int16_t other = Window(1);
    // Each routed press reaches its window's handler, whose close button hides the window.
    struct Case {
        int16_t form;
        int16_t button, mouse;
        bool routed;
    };
    // The sound is played before and apart from the routing: it needs neither a known window nor
    // the left button. Only a left click on a window held in FormNames reaches a handler.
    const std::vector<Case> cases = {
        {n.History, 1, 1, true},
        {n.GameMsg, 1, 1, true},
        {n.AffirmChip, 2, 1, true},
        {n.History, 1, 2, false},  // a right click: the sound only
        {other, 1, 1, false},      // a window outside the table: the sound only
        {0, 1, 1, false},
    };
    for (const auto& c : cases) {
        g_sounds.clear();
        eo::MouseButton = c.mouse;
        // Form 0 stands for no window, so there is nothing to show or to check for it; its case
        // tests only that the sound still comes.
        if (c.form > 0) Dx(c.form).SetVisible(toolkit::kTrue);
        Mod_Events::ButtonClick(c.form, c.button);
        EXPECT_EQ(g_sounds, std::vector<std::string>{"ui v0000410102.ogg"});
        if (c.form > 0) {
            // The window was shown just before the click, so being hidden now proves that its
            // handler ran, and still being visible that it did not.
            EXPECT_EQ(Shown(c.form), !c.routed) << c.form << "/" << c.button << "/" << c.mouse;
        }
    }
}

TEST_F(GameWindowEvents, PhraseAndFaceLimitsOnTheClock) {
    auto& n = Mod_CreateForm::FormNames;
    n.LittleChat = Window(0, 0, 0, 3, 1);
    auto& list = Mod_Form::Forms(n.LittleChat).ListBoxes(1);
    for (int i = 0; i < 3; ++i) list.add(u"phrase", 0, u"", 0);
    list.Selected(2);
    const char* fast = "AddMsgToShowMessage 0 1 0 您发言太快，请休息一下再发言吧。";
    // The gaps add up from the first send: at 3000 ms the phrase is still refused, at 3001 ms it
    // goes out. The refused try does not restart the wait, otherwise the step of 1 ms would be
    // refused as well. The window closes in either case.
    for (auto [gap, sent] : {std::pair{0u, true}, {3000u, false}, {1u, true}}) {
        clock_.Advance(gap);
        calls_.clear();
        Mod_Game::KeepAliveCurrTime = 0;
        Dx(n.LittleChat).SetVisible(toolkit::kTrue);
        Mod_Events::ListBoxClick(n.LittleChat, 1);
        EXPECT_EQ(SentNow(), sent) << gap;
        EXPECT_EQ(calls_, sent ? std::vector<std::string>{} : std::vector<std::string>{fast}) << gap;
        EXPECT_FALSE(Shown(n.LittleChat));
    }
    auto& faces = Mod_Form::Forms(n.LittleChat).Animations;
    // The tag holds the face's number. Both "0" and an empty tag mean that the animation carries
    // no face.
    faces(1).SetTag(u"3");
    faces(2).SetTag(u"0");
    faces(3).SetTag(u"");
    for (int a : {2, 3}) {  // no face: nothing sent, no message, the window stays
        Dx(n.LittleChat).SetVisible(toolkit::kTrue);
        calls_.clear();
        Mod_Events::Animations_Click(n.LittleChat, static_cast<int16_t>(a));
        EXPECT_TRUE(calls_.empty());
        EXPECT_TRUE(Shown(n.LittleChat));
    }
    // This follows the last phrase at the same clock time, so it also relies on phrases and faces
    // having separate limits. The waiting times below count from this send.
    Mod_Events::Animations_Click(n.LittleChat, 1);  // the first face is sent
    // The seconds left are rounded with halves going to the even number: 9.5 gives 10, 8.5 gives
    // 8, 7.5 gives 8, and 0.4 and 0.001 give 0. At exactly 10000 ms the face is sent, whereas a
    // phrase needs more than its 3000. An empty string marks the case that is sent.
    for (auto [gap, seconds] : {std::pair{500u, "10"}, {1000u, "8"}, {1000u, "8"}, {7100u, "0"}, {399u, "0"}, {1u, ""}}) {
        clock_.Advance(gap);
        calls_.clear();
        Mod_Game::KeepAliveCurrTime = 0;
        Mod_Events::Animations_Click(n.LittleChat, 1);
        const std::string refusal = std::string("AddMsgToShowMessage 0 1 0 您发送表情频率过高，请等待[") + seconds + "]秒再发";
        EXPECT_EQ(SentNow(), std::string(seconds).empty()) << gap;
        EXPECT_EQ(calls_, std::string(seconds).empty() ? std::vector<std::string>{} : std::vector<std::string>{refusal});
    }
}

TEST_F(GameWindowEvents, PlayerMenuSynthesisHistoryAndNotices) {
    auto& n = Mod_CreateForm::FormNames;
    auto& seats = TableRecords::MyTableInfo.Players;
    seats[0].UserId = 500;
    seats[1].UserId = 501;
    seats[2].UserId = 502;
    n.PlayerMenu = Window(3, 0, 1);
    n.LeftPlayerInfo = Window(0, 0, 1);
    n.RightPlayerInfo = Window(0, 0, 1);
    n.ChatSort = Window(0, 0, 0, 0, 1);
    eo::UIMouseX = 300;
    eo::UIMouseY = 200;
    // The menu keeps the user it was opened for in Goods_ID of its picture 0. A click that opens
    // nothing leaves the earlier user there, which is how ignored clicks are recognised further
    // down.
    auto menuUser = [&] { return Mod_Form::Forms(n.PlayerMenu).Pictures(0).Goods_ID(); };
    eo::MouseButton = 1;  // a left click opens nothing
    Mod_Events::PictureClick(n.LeftPlayerInfo, 1, 300, 200);
    EXPECT_FALSE(Shown(n.PlayerMenu));
    eo::MouseButton = 2;
    Mod_Events::PictureClick(n.LeftPlayerInfo, 1, 300, 200);
    EXPECT_TRUE(Shown(n.PlayerMenu));
    // The left panel stands for seat 2 and the right one for seat 1, with the own player at seat
    // 0, hence 502 here and 501 below.
    EXPECT_EQ(menuUser(), 502);
    EXPECT_EQ(Dx(n.PlayerMenu).Left(), 300);
    Mod_Events::PictureClick(n.RightPlayerInfo, 1, 300, 200);
    EXPECT_EQ(menuUser(), 501);
    // Ranking rows: the own row, a key that is no number or 0 open nothing.
    auto& rows = Mod_Form::Forms(n.ChatSort).ListBoxes(1);
    for (const char16_t* key : {u"500", u"abc", u"0", u"777"}) {
        rows.add(u"row", 0, key, 0);
    }
    // The menu still holds 501 from the right panel, so the first three rows must leave it
    // unchanged. User 777 sits at no seat of the table: a ranking row takes its user from the
    // row's key, not from the seats.
    for (auto [row, user] : {std::pair{1, 501}, {2, 501}, {3, 501}, {4, 777}}) {
        rows.Selected(static_cast<int16_t>(row));
        Mod_Events::ListBoxClick(n.ChatSort, 1);
        EXPECT_EQ(menuUser(), user) << row;
    }
    // The props bag: a single-material recipe of the goods is asked for with number 1.
    n.Prop = Window(0, 0, 2);
    auto& bag = Mod_Form::Forms(n.Prop).Pictures;
    bag(1).SetVisible(toolkit::kTrue);
    bag(1).SetGoods_ID(7);
    bag(2).SetVisible(toolkit::kTrue);
    bag(2).SetGoods_ID(9);
    // Element 0 is a filler in both lists. Recipe 1 also uses goods 7 but needs two materials, so
    // it must be passed over although it comes first; recipe 2 takes three of goods 7 alone.
    mf::SynthesizeList = {{}, {.id = 1, .materials = {{9, 1}, {7, 1}}}, {.id = 2, .materials = {{7, 3}}}};
    mf::MyGoods = {{}, {.id = 7, .count = 2}};
    mf::MyGoodsCount = 1;
    // Two of goods 7 are too few for the three needed, so a message is shown; three are enough and
    // the request goes out. Goods 9 occurs only in the recipe with two materials, so its picture
    // gives neither. The count set in the third case belongs to goods 7 and has no part in it.
    for (auto [pic, have, sent, message] : {std::tuple{1, 2, false, true}, {1, 3, true, false}, {2, 9, false, false}}) {
        mf::MyGoods[1].count = have;
        Mod_Game::KeepAliveCurrTime = 0;
        calls_.clear();
        Mod_Events::PictureClick(n.Prop, static_cast<int16_t>(pic), 0, 0);
        EXPECT_EQ(SentNow(), sent) << pic << "/" << have;
        EXPECT_EQ(calls_.size(), message ? 1u : 0u);
    }
    // History: row 3 of page 2 is round 13, record 12; the result panel opens.
    n.History = Window(1, 0, 0, 0, 1);
    n.Result = Window(1);
    auto& history = Mod_Form::Forms(n.History).ListBoxes(1);
    for (int i = 0; i < 3; ++i) history.add(u"r", 0, u"", 0);
    history.Selected(3);
    // With ten rows to a page the round is (2 - 1) * 10 + 3 = 13, and records are counted from 0,
    // which gives 12. The page is shared state and is put back to 1 after the click.
    mf::HistoryPage = 2;
    calls_.clear();
    Mod_Events::ListBoxClick(n.History, 1);
    mf::HistoryPage = 1;
    EXPECT_EQ(calls_, std::vector<std::string>{"ShowResultByindex 12"});
    EXPECT_TRUE(Shown(n.Result));
    // Task notices: the last three, each on its own line; the marker hidden.
    n.SelfInfo = Window(0, 0, 0, 6);
    n.GameMsg = Window(1, 1);
    // Five notices are waiting, so a and b are dropped. The closing semicolon does not count as an
    // empty sixth notice, and the text is used up once shown.
    Mod_RecMsg::TaskText = u"a;b;c;d;e;";
    Mod_Events::Animations_Click(n.SelfInfo, 5);
    EXPECT_EQ(mf::GameMsgText, u"<c:255,255,255,0>c</c><n><c:255,255,255,0>d</c><n><c:255,255,255,0>e</c>");
    EXPECT_EQ(Mod_RecMsg::TaskText, u"");
    // The award certificate already sliding keeps its stamp.
    n.SortPrize = Window(1, 1, 1);
    Mod_Events::FormClick(n.SortPrize);
    // The first click starts the slide and stamps it. Had either click after the 50 ms stamped it
    // again, the time compared at the end would differ and the slide would begin anew.
    const uint32_t stamp = Mod_Function::SortPrizeTime;
    clock_.Advance(50);
    eo::MouseButton = 1;
    Mod_Events::Labels_Click(n.SortPrize, 1);
    Mod_Events::PictureClick(n.SortPrize, 1, 0, 0);
    EXPECT_EQ(Mod_Function::SortPrizeState, 3);
    EXPECT_EQ(Mod_Function::SortPrizeTime, stamp);
}

TEST_F(GameWindowEvents, TrusteeshipBannerTextCancelsTrusteeship) {
    auto& n = Mod_CreateForm::FormNames;
    n.TrusteeshipShow = Window(0, 1, 0, 1);
    auto& me = TableRecords::MyTableInfo.Players[0];
    // A set IsTrusteeship is -1, as the truth values of this code go, and 0 is unset. Clicking the
    // banner sends the cancel request only while it is set.
    for (auto [trustee, sent] : {std::pair{int16_t{-1}, true}, {int16_t{0}, false}}) {
        me.IsTrusteeship = trustee;
        Mod_Game::KeepAliveCurrTime = 0;
        clock_.Advance(10);
        Mod_Events::Labels_Click(n.TrusteeshipShow, 1);
        EXPECT_EQ(SentNow(), sent);
    }
}

TEST_F(GameWindowEvents, FrameEdgesGrabbedByThePress) {
    auto& n = Mod_CreateForm::FormNames;
    // The strips must exist before the cases are built, because each case copies its form number
    // from FormNames.
    qxclient::BareBorderStrips();
    struct Case {
        int16_t form;
        int32_t x, y;
        std::string grabbed;  // left, top, right, bottom
    };
    // The positions are counted from the corner of the whole window, base size 1024 by 728, not
    // from the strip: the right strip is pressed at x 1020. A press near the end of a strip takes
    // the adjoining edge too, so y 20 on the left strip grabs left and top, y 300 only left.
    const std::vector<Case> cases = {
        {n.BianKuangLeft, 3, 20, "LT"},   {n.BianKuangLeft, 3, 300, "L"},   {n.BianKuangLeft, 3, 725, "LB"},
        {n.BianKuangRight, 1020, 300, "R"}, {n.BianKuangTop, 3, 2, "LT"},  {n.BianKuangTop, 500, 2, "T"},
        {n.BianKuangTop, 1020, 3, "TR"},  {n.BianKuangBottom, 1020, 724, "RB"}, {n.BianKuangBottom, 500, 724, "B"},
    };
    for (const auto& c : cases) {
        // The four flags are shared state, so they are cleared for each case to see only what its
        // own press grabbed.
        eo::bSizeLeft = eo::bSizeTop = eo::bSizeRight = eo::bSizeBottom = false;
        Mod_Events::FormMouseDown(c.form, c.x, c.y);
        const std::string got = std::string(eo::bSizeLeft ? "L" : "") + (eo::bSizeTop ? "T" : "") + (eo::bSizeRight ? "R" : "") +
                                (eo::bSizeBottom ? "B" : "");
        EXPECT_EQ(got, c.grabbed) << c.x << "," << c.y;
    }
}

TEST_F(GameWindowEvents, MainBarBetBoxSettingsAndPages) {
    auto& n = Mod_CreateForm::FormNames;
    n.Main = Window(9, 12, 0, 0, 0, 1);
    n.Setting = Window(5);
    n.AffirmChip = Window(2);
    auto& bar = Mod_Form::Forms(n.Main);
    struct Case {
        const char16_t *smokes, *bet;
        int32_t roomMax;
        int16_t button;
        const char16_t* after;
    };
    // Button 7 lowers the bet and 8 raises it, within 1 and the smaller of the smokes owned and
    // the room's limit. With 3 smokes and a limit of 10 a bet of 2 becomes 3 and then stays; with
    // 20 smokes the limit of 5 holds it at 5. A limit of 0 leaves no room to raise.
    const std::vector<Case> cases = {
        {u"3", u"1", 10, 7, u"1"}, {u"3", u"2", 10, 7, u"1"}, {u"3", u"3", 10, 8, u"3"}, {u"3", u"2", 10, 8, u"3"},
        {u"20", u"5", 5, 8, u"5"}, {u"20", u"1", 0, 8, u"1"},
    };
    for (const auto& c : cases) {
        bar.Labels(9).Setcaption(c.smokes);
        bar.TextBoxes(1).Settext(c.bet);
        TableRecords::MyTableInfo.RoomLnum = c.roomMax;
        mf::Main_ButtonClick(c.button);
        EXPECT_EQ(bar.TextBoxes(1).text(), c.after) << ToUtf8(c.smokes) << " " << ToUtf8(c.bet) << " " << c.button;
    }
    // With the button enabled, the bet alone decides: empty text and 0 open no confirmation, 2
    // does.
    bar.Buttons(9).SetEnabled(toolkit::kTrue);
    for (const char16_t* bet : {u"", u"0"}) {
        bar.TextBoxes(1).Settext(bet);
        mf::Main_ButtonClick(9);
        EXPECT_FALSE(Shown(n.AffirmChip));
    }
    bar.TextBoxes(1).Settext(u"2");
    mf::Main_ButtonClick(9);
    EXPECT_TRUE(Shown(n.AffirmChip));
    mf::Main_ButtonClick(7);  // the confirmation open: the bet stays
    EXPECT_EQ(bar.TextBoxes(1).text(), u"2");
    mf::Main_ButtonClick(4);  // settings open, then closed
    EXPECT_TRUE(Shown(n.Setting));
    // Opening the window also brings its buttons in line with the switches: the operation sounds
    // are on from SetUp, so their "on" button is checked.
    EXPECT_EQ(Mod_Form::Forms(n.Setting).Buttons(2).State(), 8);
    mf::Main_ButtonClick(4);
    EXPECT_FALSE(Shown(n.Setting));
    // The download page under the site's root from the platform's setting.ini.
    const fs::path opened = dir_ / "opened.txt";
    const fs::path opener = dir_ / "opener.sh";
    // The script appends its first argument, the address, to a file that the test can read. It is
    // started as a program of its own, so it needs the execute permission set next.
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    clsIniFile ini;
    ini.SetINIFileName(FromUtf8(Mod_Game::HallRootPath + "setting.ini"));
    ini.WriteIniKey(u"site", u"url", u"http://site.example/qx");
    setenv("QX_WEB_OPENER", opener.c_str(), 1);
    mf::Main_ButtonClick(1);
    unsetenv("QX_WEB_OPENER");
    std::string line;
    // The opener runs in another process, so its file may not be there yet; reading then leaves
    // the line empty. The wait is in real time, not on the test clock, and gives up after 200 * 25
    // ms = 5 seconds.
    for (int i = 0; i < 200 && line.empty(); ++i) {
        std::ifstream in(opened);
        std::getline(in, line);
        if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(line, "http://site.example/qx/download/game/qmr.html");
}

// The address the stand-in opener wrote into the pipe `fd`, up to its line's end; what came
// when ten seconds passed without more.
std::string OpenedAddress(int fd) {
    std::string line;
    pollfd p{fd, POLLIN, 0};
    char ch = 0;
    // The descriptor must be non-blocking: the inner loop ends when the pipe is empty for now, and
    // poll waits for more. The ten seconds start anew with each wait. Reading byte by byte leaves
    // anything after the line's end in the pipe for the next call.
    while (::poll(&p, 1, 10000) > 0)
        while (::read(fd, &ch, 1) == 1) {
            if (ch == '\n') return line;
            line += ch;
        }
    return line;
}

// The jade link bar acts on its button 1 only: button 2 ("说明") and the others open no page and
// send nothing; they run with an opener that cannot start, so that a page asked for would be a
// trapped error at once. The exchange window's button 1 opens the site's exchange folder: the
// opener writes the address into a pipe the test reads.
TEST_F(GameWindowEvents, JadeBarOpensNoPageAndTheExchangeWindowTheExchangePage) {
    Mod_CreateForm::FormNames.ExchangDisplay = Window(4);
    clsIniFile ini;
    ini.SetINIFileName(FromUtf8(Mod_Game::HallRootPath + "setting.ini"));
    ini.WriteIniKey(u"site", u"url", u"http://site.example/qx");
    const std::string pipe = (dir_ / "opened").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening the pipe for both reading and writing returns at once without waiting for the
    // opener, and keeps poll from reporting a hang-up when the opener closes its end. The
    // close-on-exec flag keeps the descriptor out of the started process.
    const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct Case {
        void (*click)(int16_t);
        int16_t button;
        std::string page;  // "" for none
    };
    const Case cases[] = {
        {Mod_Events::jadeButton_ButtonClick, 0, ""},
        {Mod_Events::jadeButton_ButtonClick, 2, ""},
        {Mod_Events::jadeButton_ButtonClick, 3, ""},
        {Mod_Events::ExchangDisplay_ButtonClick, 1, "http://site.example/qx/duihuan/"},
    };
    // The clock stands at 500000, so a request sent by one of the cases would leave a stamp other
    // than this 0, which is checked once at the end.
    Mod_Game::KeepAliveCurrTime = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.click == Mod_Events::jadeButton_ButtonClick ? "jade bar " : "exchange window ") +
                     std::to_string(c.button));
        // In the shell command the word after the script becomes $0, so the address added behind
        // it arrives as $1. The script prints it with a line end, which OpenedAddress needs to
        // return without waiting for its timeout.
        if (c.page.empty())
            platform::sys::SetWebPageOpener({(dir_ / "no-such-opener").string()});
        else
            platform::sys::SetWebPageOpener({"/bin/sh", "-c", "printf '%s\\n' \"$1\" > '" + pipe + "'", "opener"});
        traps_.clear();
        EXPECT_NO_THROW(c.click(c.button));
        // The message is built only if the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(traps_.empty()) << traps_.front();
        if (!c.page.empty()) EXPECT_EQ(OpenedAddress(fd), c.page);
    }
    platform::sys::SetWebPageOpener({});
    ::close(fd);
    EXPECT_EQ(Mod_Game::KeepAliveCurrTime, 0u);
}

TEST_F(GameWindowEvents, WindowFitsTheShapeInTheWorkArea) {
    namespace headless = platform::window::headless;
    // The work area is 40 pixels lower than the screen. At 15 twips to the pixel it measures 28800
    // by 15600 twips, the bounds for the cases below.
    headless::SetScreen(1920, 1080, {0, 0, 1920, 1040});
    struct Case {
        int32_t w, h;
        uint8_t kind;
        int32_t fw, fh;
    };
    // With kind 1 the height leads. 9000 is raised to the smallest height, 10920, which gives the
    // width 15360 even where 16000 was asked for. 16200 is cut to 15600, and 15600 * 15360 / 10920
    // gives 21943.
    for (const Case& c : std::vector<Case>{{14000, 9000, 1, 15360, 10920}, {16000, 9000, 1, 15360, 10920},
                                           {28800, 16200, 1, 21943, 15600}}) {
        int32_t w = c.w, h = c.h;
        mf::ChangeFormSize(w, h, c.kind);
        EXPECT_EQ(w, c.fw);
        EXPECT_EQ(h, c.fh);
    }
    headless::SetScreen(1280, 1024, {0, 0, 1280, 984});
    // The height 14000 asks for a width of about 19692, more than the 19200 twips of the 1280
    // pixels. The width is cut to 19200, and 19200 * 10920 / 15360 gives 13650.
    int32_t w = 20000, h = 14000;
    mf::ChangeFormSize(w, h, 1);  // the height follows the clipped width
    EXPECT_EQ(w, 19200);
    EXPECT_EQ(h, 13650);
    // The switch on the real window: the largest size centred, then back to the base size.
    headless::SetScreen(1920, 1080, {0, 0, 1920, 1040});
    namespace win = platform::window;
    const win::HWND hw = frmMain::Handle();
    // Mode 0 is the base size, so the first switch goes to the largest size and the second one
    // back.
    mf::FormSizeMode = 0;
    mf::SwitchFormSize();
    win::RECT r{};
    win::GetWindowRect(hw, &r);
    // The width is 21943 twips, so (28800 - 21943) / 2 leaves 3428 on the left, which is 228.5
    // pixels and rounds to 229. The width itself is 1462.9 pixels, rounded to 1463.
    EXPECT_EQ(r.left, 229);  // 3428 twips
    EXPECT_EQ(r.right - r.left, 1463);
    EXPECT_EQ(r.bottom - r.top, 1040);
    mf::SwitchFormSize();
    win::GetWindowRect(hw, &r);
    EXPECT_EQ(r.right - r.left, 1024);
    EXPECT_EQ(r.bottom - r.top, 728);
    // A drag that left the shape: the release fits it again by the leading side.
    win::MoveWindow(hw, 0, 0, 1300, 740);
    // Here the width leads: 1300 * 728 / 1024 gives 924, so the window grows from the dragged
    // height of 740 while its width stays.
    frmMain::ResizeFormat(1);
    win::GetWindowRect(hw, &r);
    EXPECT_EQ(r.right - r.left, 1300);
    EXPECT_EQ(r.bottom - r.top, 924);
}

}  // namespace
