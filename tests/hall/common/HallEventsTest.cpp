// The hall's event handlers on windows of the forms table: the button dispatch of the fourteen
// windows with its click sound, the shared tooltip's placement, the synthesis asked by a right
// click, the frame strips' resize flags and drag, the title bar's double click, the sound
// switch, and the hall's own windows (tile picture, unfinished-game question, rose-petal
// donation, promotion link).
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "hall/EventServices.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "client/clsIniFile.h"
#include "netclient/Mod_MD5.h"
#include "platform/window/Window.h"
#include "tests/hall/common/HallSetFixture.h"
#include "tests/hall/common/TempFolder.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;
namespace ev = Mod_Events;
namespace tk = toolkit;
using platform::text::FromUtf8;
using platform::text::ToUtf8;

// A fresh folder for the case's files.
struct CaseFolder {
    // Both the constructor and the destructor clear whatever stands under this path, so a case
    // starts without settings written earlier and leaves none behind. Keep one CaseFolder alive at
    // a time, since a second on the same path would empty the first's folder.
    std::filesystem::path path = ProcessTempPath("qx_hall_events");
    CaseFolder() {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~CaseFolder() { std::filesystem::remove_all(path); }
};

// The fixture sets the process-wide hall state to a known start around each case and replaces
// three outgoing services with recorders. A case creates windows, calls an event handler directly,
// then compares the strings in calls, the windows' own state or what its hooks collected. Because
// the tables and hooks are globals rather than members, anything a case changes has to be put back
// by SetUp or TearDown.
class HallEvents : public hall_test::HallSetFixture {
protected:
    // The base set-up runs first and the resets come before the recorders and before the hooks a
    // case installs, so a case starts from defaults and replaces just what it watches.
    void SetUp() override {
        HallSetFixture::SetUp();
        ResetEventHooks();
        ev::ResetEventState();
        eo::ResetHallWindows();
        Mod_Function::SharedTooltip().Settext(u"");
        Mod_Function::SharedTooltip().SetVisible(0);
        Mod_Function::SoundOn = 1;
        // The hall tables count from 1: one blank record fills index 0, so this table holds no
        // room yet. Cases that need room 2 assign three records.
        Mod_Room::roominfo.assign(1, RoomRecord{});
        Mod_Function::SynthesizeRecipes.assign(1, SynthesizeRecipe{});
        myinfo = MyInfoRecord{};
        // The recorders capture this and are therefore usable only while the fixture lives. The
        // sound recorder drops the two middle arguments and keeps name and kind, which is how a
        // click (kind 2) is told from the background music (kind 1).
        Services().PlaySound = [this](const std::u16string& name, int32_t, int32_t, int16_t kind) {
            calls.push_back(u"PlaySound:" + name + u"," + N(kind));
        };
        Services().ShowRoomMsg = [this](const std::u16string& text) { calls.push_back(u"ShowRoomMsg:" + text); };
        Services().GetGameIp = [this](const HallFields& f, bool check) {
            std::u16string line = u"GetGameIp:" + N(check);
            for (const auto& p : f) line += u"|" + p;
            calls.push_back(line);
        };
    }
    // Mirrors SetUp, and also clears the two paths that single cases point at their temporary
    // folder, so that a later case can't look for settings in a folder already removed.
    void TearDown() override {
        ResetEventHooks();
        ev::ResetEventState();
        eo::ResetHallWindows();
        Mod_Room::roominfo.assign(1, RoomRecord{});
        Mod_Function::SynthesizeRecipes.assign(1, SynthesizeRecipe{});
        myinfo = MyInfoRecord{};
        Mod_Game::IniPath.clear();
        Mod_Game::ProgramFolder.clear();
        HallSetFixture::TearDown();
    }
    static std::u16string N(int64_t v) { return FromUtf8(std::to_string(v)); }
    // A visible window at (x, y), w x h.
    static int16_t Window(int x = 0, int y = 0, int w = 100, int h = 100) {
        // The new form is appended, so FormCount() is its number, counted from 1. InitFormTable
        // empties the table, after which a number kept from before no longer stands for this
        // window; the looping cases therefore create their windows anew on each pass.
        CreateForm(FrameFiles{}, 0);
        tk::UI_clsForm& f = Forms(FormCount()).DxForm();
        f.SetLeft(x);
        f.SetTop(y);
        f.Setwidth(w);
        f.Setheight(h);
        f.SetVisible(1);
        return FormCount();
    }
    // The recorded calls in the order they came. Cases compare the whole list where they can, so
    // an unexpected extra call fails them too.
    std::vector<std::u16string> calls;
};

// ---- button dispatch

TEST_F(HallEvents, ButtonClickSoundsAlwaysAndReachesTheWindowsHandlerOnALeftClickOnly) {
    // Each window's global, and the button whose handler shows that it was reached (the
    // windows handled here hide; the others record).
    struct Target {
        // A pointer to the global rather than its value, because the window numbers are assigned
        // anew on each pass of the loop below.
        int16_t* global;
        int16_t button;
        const char* name;
    };
    const Target targets[] = {
        {&eo::RoomForm, 1, "Room"},
        {&eo::ExitQueryForm, 2, "ExitQuery"},
        {&eo::RoomShopForm, 1, "RoomShop"},
        {&eo::RoomReclaimForm, 1, "RoomReclaim"},
        {&eo::RoomCheckForm, 1, "RoomCheck"},
        {&eo::RoomPropForm, 1, "RoomProp"},
        {&eo::RoomMsgForm, 1, "RoomMsg"},
        {&eo::MessageListForm, 3, "MessageList"},
        {&eo::MessageDetailForm, 1, "MessageDetail"},
        {&eo::loadDownQueryForm, 1, "loadDownQuery"},
        {&eo::LoadDownShowForm, 1, "LoadDownShow"},
        {&eo::BianKuangTopForm, 1, "BianKuangTop"},
        {&eo::LastGameQueryForm, 2, "LastGameQuery"},
        {&eo::RoseContributeForm, 1, "RoseContribute"},
    };
    // Each target is clicked with the left button (1) and with another one (2). The sound is
    // expected for both, the handler for the first alone.
    for (int16_t mouse : {1, 2}) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(t.name) + " button " + std::to_string(mouse));
            // Handled windows get hidden by the click, so each target starts from a new table in
            // which every window is visible again.
            InitFormTable();
            calls.clear();
            std::map<int16_t, std::string> names;
            // All fourteen windows exist on each pass, not just the clicked one. A dispatch that
            // reaches a wrong or a second window then adds an entry to reached and fails the
            // count.
            for (const Target& u : targets) {
                *u.global = Window();
                names[*u.global] = u.name;
            }
            for (int i = 0; i < 4; ++i) Forms(eo::MessageListForm).Labels.Grow();
            const int16_t strip = Window();  // the left frame strip: not in the table
            eo::BianKuangLeftForm = strip;
            // Makes a recorder that writes the window's name and button, for example "RoomShop:1".
            // It is installed for the eight windows whose handlers are replaced; the other six are
            // recognised by being hidden.
            auto rec = [this](const char* name) {
                return [this, name](int16_t b) { calls.push_back(FromUtf8(name) + u":" + N(b)); };
            };
            Services().Room_ButtonClick = rec("Room");
            Services().loadDownQuery_ButtonClick = rec("loadDownQuery");
            EventHooks().RoomShop_ButtonClick = rec("RoomShop");
            EventHooks().RoomReclaim_ButtonClick = rec("RoomReclaim");
            EventHooks().RoomCheck_ButtonClick = rec("RoomCheck");
            EventHooks().RoomProp_ButtonClick = rec("RoomProp");
            EventHooks().LoadDownShow_ButtonClick = rec("LoadDownShow");
            EventHooks().BianKuangTop_ButtonClick = rec("BianKuangTop");
            eo::MouseButton = mouse;
            ev::ButtonClick(*t.global, t.button);
            // The second click goes to a window outside the dispatch. It has to sound like the
            // first but must reach no handler, which is why two sounds and at most one reached
            // entry are expected.
            ev::ButtonClick(strip, 1);
            // Two kinds of evidence are merged into one list: a window that is now hidden, and a
            // recorded handler call. For a hidden window the button is filled in from the target,
            // so that entry proves which window was reached, not which button number arrived.
            std::vector<std::u16string> reached;
            for (const auto& [w, name] : names)
                if (Forms(w).DxForm().Visible() == 0) reached.push_back(FromUtf8(name) + u":" + N(t.button));
            std::vector<std::u16string> expect = {u"PlaySound:\u70b9\u51fb\u6309\u94ae,2"};
            std::vector<std::u16string> seen;
            // Sounds are split from the handler calls, so the rest of calls can be compared as the
            // proof of dispatch.
            for (const auto& c : calls)
                if (c.rfind(u"PlaySound", 0) == 0) seen.push_back(c);
                else reached.push_back(c);
            EXPECT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[0], expect[0]);
            if (mouse == 1) {
                // An ASSERT, because the next line reads the first element and must not run on an
                // empty list.
                ASSERT_EQ(reached.size(), 1u);
                EXPECT_EQ(reached[0], FromUtf8(t.name) + u":" + N(t.button));
            } else {
                EXPECT_TRUE(reached.empty());
            }
        }
    }
}

// ---- tooltip

TEST_F(HallEvents, TheSharedTooltipIsPlacedBesideTheHoveredControl) {
    struct Case {
        const char* name;
        bool picture;
        // Position of the hovered control. The expected tooltip position is worked out from it
        // together with the tooltip's own measured size, so the case doesn't depend on the font's
        // measurements.
        float left, top;
        const char16_t* text;
        const char* expectLeft;  // "beside": L + 10 (button) or L + width + 10 (picture); "left": L - tip width
        bool atTop;              // Top 0 instead of T - height
    };
    // At left 1010 a button's tooltip would begin at 1020, and at left 990 the 30 wide picture's
    // would begin at 1030; both are expected on the control's left side instead. With top 3 the
    // tooltip's height doesn't fit above the button, so its top is held at 0 rather than going
    // negative.
    const Case cases[] = {
        {"button", false, 100, 300, u"\u5546\u57ce", "beside", false},
        {"button at the top", false, 100, 3, u"\u5546\u57ce", "beside", true},
        {"button at the right edge", false, 1010, 300, u"\u5546\u57ce", "left", false},
        {"picture", true, 100, 300, u"\u7269\u54c1", "beside", false},
        {"picture at the right edge", true, 990, 300, u"\u7269\u54c1", "left", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFormTable();
        const int16_t w = Window();
        tk::UI_clsToolTip& tip = Mod_Function::SharedTooltip();
        // The tooltip is one object shared by the windows and not part of the form table, so it is
        // cleared by hand; otherwise the text and visibility of the previous case could pass for
        // this one's.
        tip.Settext(u"");
        tip.SetVisible(0);
        float controlWidth = 0;
        if (c.picture) {
            tk::UI_clsPicture& p = Forms(w).Pictures.Grow();
            p.SetLeft(c.left);
            p.SetTop(c.top);
            p.Setwidth(30);
            p.Settooltiptext(c.text);
            // Read back from the picture, so the expectation uses the width the handler sees.
            controlWidth = p.width();
            ev::PictureMouseMove(w, 1, 0, 0, static_cast<int32_t>(c.left), static_cast<int32_t>(c.top));
        } else {
            tk::UI_clsButton& b = Forms(w).Buttons.Grow();
            b.SetLeft(c.left);
            b.SetTop(c.top);
            b.Settooltiptext(c.text);
            ev::ButtonMouseMove(w, 1);
        }
        EXPECT_EQ(tip.text(), c.text);
        EXPECT_EQ(tip.Visible(), 1);
        // A button's width is left out: at left 100 its tooltip goes to 110, whereas the 30 wide
        // picture's goes to 100 + 30 + 10 = 140.
        const float beside = c.left + (c.picture ? controlWidth : 0) + 10;
        EXPECT_FLOAT_EQ(tip.Left(), std::string(c.expectLeft) == "beside" ? beside : c.left - tip.width());
        EXPECT_FLOAT_EQ(tip.Top(), c.atTop ? 0.0f : c.top - tip.height());
        // Laid out from width 10 (button) or 255 (picture): the same text laid out again from
        // that width keeps the width.
        const float shown = tip.width();
        // The same tooltip is laid out again, so its shown width had to be saved first. Emptying
        // the text makes the last Settext a real change of text, carried out at the starting width
        // just set.
        tip.Settext(u"");
        tip.Setwidth(c.picture ? 255 : 10);
        tip.Settext(c.text);
        EXPECT_FLOAT_EQ(shown, tip.width());
    }
}

// Neither control is given a tooltip text. They stand at 500 and 600, far from the tooltip's 7, so
// a placement made despite the empty text would show in Left, and a lost text or a changed
// visibility is checked as well.
TEST_F(HallEvents, AnEmptyTooltipTextLeavesTheSharedTooltipAlone) {
    const int16_t w = Window();
    Forms(w).Buttons.Grow().SetLeft(500);
    Forms(w).Pictures.Grow().SetLeft(600);
    tk::UI_clsToolTip& tip = Mod_Function::SharedTooltip();
    tip.Settext(u"keep");
    tip.SetLeft(7);
    tip.SetTop(9);
    ev::ButtonMouseMove(w, 1);
    ev::PictureMouseMove(w, 1, 0, 0, 600, 0);
    EXPECT_EQ(tip.text(), u"keep");
    EXPECT_FLOAT_EQ(tip.Left(), 7);
    EXPECT_FLOAT_EQ(tip.Top(), 9);
    EXPECT_EQ(tip.Visible(), 0);
}

// The same move and click are sent to the hall window and to another one, and only the hall's may
// be passed on. The comparison of the whole list also shows that a click on a picture, unlike one
// on a button, plays no click sound.
TEST_F(HallEvents, HallPicturesGoOnToTheTileHighlightAndClick) {
    eo::RoomForm = Window();
    const int16_t other = Window();
    EventHooks().Room_PictureMouseMove = [this](int16_t i) { calls.push_back(u"move:" + N(i)); };
    EventHooks().Room_PictureMouseClick = [this](int16_t i) { calls.push_back(u"click:" + N(i)); };
    Forms(eo::RoomForm).Pictures.Grow();
    Forms(other).Pictures.Grow();
    eo::MouseButton = 1;
    ev::PictureMouseMove(eo::RoomForm, 1, 0, 0, 1, 1);
    ev::PictureMouseMove(other, 1, 0, 0, 1, 1);
    ev::PictureClick(eo::RoomForm, 1, 1, 1);
    ev::PictureClick(other, 1, 1, 1);
    EXPECT_EQ(calls, (std::vector<std::u16string>{u"move:1", u"click:1"}));
}

// ---- right-click synthesis

TEST_F(HallEvents, ARightClickOnGoodsAsksForTheFirstSingleMaterialRecipe) {
    // Index 0 of recipes is a blank filler. A recipe's second part lists pairs of goods and needed
    // number, so {7, 3} means three of goods 7, the goods shown by the picture.
    struct Case {
        const char* name;
        std::vector<SynthesizeRecipe> recipes;
        int32_t have;
        int16_t mouse;
        bool shortNotice;
    };
    // In the first case goods 7 occurs only together with goods 8, and the recipe with a single
    // material is for 8, so nothing matches although 99 are owned. In the second, 2 owned against
    // 3 needed brings the notice. The third has the same recipe and number, but the left button.
    const Case cases[] = {
        {"no recipe of that goods alone", {{}, {3, {{7, 1}, {8, 1}}}, {4, {{8, 1}}}}, 99, 2, false},
        {"one too few", {{}, {10, {{7, 3}}}}, 2, 2, true},
        {"left click", {{}, {10, {{7, 3}}}}, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFormTable();
        eo::RoomPropForm = Window();
        tk::UI_clsPicture& p = Forms(eo::RoomPropForm).Pictures.Grow();
        p.SetVisible(1);
        p.SetGoods_ID(7);
        tk::UI_clsLouver& notice = Forms(eo::RoomPropForm).Louvers.Grow();
        Mod_Function::SynthesizeRecipes = c.recipes;
        std::vector<int32_t> asked;
        // The hook refers to locals of this pass, so each pass installs its own before it clicks.
        // It also counts the questions: the owned number is asked for once when a recipe matches
        // and not at all otherwise.
        EventHooks().getMyNum = [&](int32_t goods) {
            asked.push_back(goods);
            return c.have;
        };
        eo::MouseButton = c.mouse;
        ev::PictureClick(eo::RoomPropForm, 1, 0, 0);
        // The louver is this window's first and starts hidden, so its visibility tells whether the
        // shortage was reported.
        EXPECT_EQ(notice.Visible() != 0, c.shortNotice);
        EXPECT_EQ(asked.size(), c.shortNotice ? 1u : 0u);
    }
}

// ---- frame strips

class HallStrips : public HallEvents {
protected:
    // Lays four strips around an area of 1024 by 728, 5 thick except for the top one, which is 30
    // high and serves as the title bar. The close button covers 990 to 1010 across and 8 to 24
    // down; the cases at x 1000 are aimed at it. Its visibility is set because the cases need a
    // button that is shown.
    void SetUp() override {
        HallEvents::SetUp();
        eo::BianKuangLeftForm = Window(0, 0, 5, 728);
        eo::BianKuangTopForm = Window(0, 0, 1024, 30);
        eo::BianKuangRightForm = Window(1019, 0, 5, 728);
        eo::BianKuangBottomForm = Window(0, 723, 1024, 5);
        tk::UI_clsButton& close = Forms(eo::BianKuangTopForm).Buttons.Grow();
        close.SetLeft(990);
        close.SetTop(8);
        close.Setwidth(20);
        close.Setheight(16);
        close.SetVisible(1);
        EventHooks().SystemDrag = [this] { calls.push_back(u"drag"); };
        EventHooks().ToggleFormSize = [this] { calls.push_back(u"toggle"); };
    }
    // Turns the four flags into letters in the fixed order L, T, R, B, so a press in the lower
    // left corner reads "LB" and no flag at all reads as an empty string.
    static std::string Flags() {
        std::string s;
        if (ev::ResizeLeft) s += "L";
        if (ev::ResizeTop) s += "T";
        if (ev::ResizeRight) s += "R";
        if (ev::ResizeBottom) s += "B";
        return s;
    }
};

// One press on a strip must end in one of three ways: resize flags set, a drag started, or
// nothing. Each case checks flags, drag and the mouse state together, so that a press can't do two
// of them unnoticed.
TEST_F(HallStrips, APressOnAStripSetsItsEdgesOrDragsTheWindow) {
    struct Case {
        const char* strip;
        int32_t x, y;
        bool presetLeft;
        const char* flags;
        bool drag;
    };
    // The top strip changes from resize to drag between y 5 and y 6. The press at 1000,10 falls on
    // the close button and does neither. In the last case a resize is already flagged, so a press
    // on the title at 500,20 keeps L and starts no drag. On the side strips the height decides the
    // corner: y 10 gives LT, 300 gives L, 725 gives LB.
    const Case cases[] = {
        {"left", 2, 10, false, "LT", false},        {"left", 300, 725, false, "LB", false},
        {"left", 2, 300, false, "L", false},        {"right", 1021, 30, false, "TR", false},
        {"right", 1021, 400, false, "R", false},    {"bottom", 2, 725, false, "LB", false},
        {"bottom", 1022, 725, false, "RB", false},  {"bottom", 500, 725, false, "B", false},
        {"top", 500, 5, false, "T", false},         {"top", 3, 0, false, "LT", false},
        {"top", 1020, 4, false, "TR", false},       {"top", 500, 6, false, "", true},
        {"top", 1000, 10, false, "", false},        {"top", 500, 20, true, "L", false},
    };
    const std::map<std::string, int16_t*> strips = {{"left", &eo::BianKuangLeftForm},
                                                    {"top", &eo::BianKuangTopForm},
                                                    {"right", &eo::BianKuangRightForm},
                                                    {"bottom", &eo::BianKuangBottomForm}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.strip) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        ev::ResetEventState();
        calls.clear();
        // Set after ResetEventState, which would otherwise clear it again.
        ev::ResizeLeft = c.presetLeft;
        eo::MouseIsDown = true;
        ev::FormMouseDown(*strips.at(c.strip), c.x, c.y);
        EXPECT_EQ(Flags(), c.flags);
        EXPECT_EQ(calls.size(), c.drag ? 1u : 0u);
        // Handing the window over to a drag must also clear MouseIsDown; after a resize press or a
        // press on the button it stays set.
        EXPECT_EQ(eo::MouseIsDown, !c.drag);
    }
}

TEST_F(HallStrips, ThePressOnTheTitleLetsTheSystemMoveTheMainWindow) {
    // Removes the recorder that the fixture put in place of SystemDrag, so the default hook runs
    // and acts on a real window of the headless platform.
    ResetEventHooks();
    platform::window::CreateParams p;
    p.title = u"main";
    p.style.caption = false;
    Mod_Game::MainWindow = platform::window::CreateWindow(p);
    ASSERT_NE(Mod_Game::MainWindow, 0);
    platform::window::ShowWindow(Mod_Game::MainWindow, platform::window::SW_SHOW);
    ev::FormMouseDown(eo::BianKuangTopForm, 500, 3);  // the upper band: a resize
    EXPECT_EQ(platform::window::headless::MoveDragCount(Mod_Game::MainWindow), 0);
    // The first press left a resize flag set, and a flagged resize keeps a press on the title from
    // starting a drag. Without this reset the second press would not be counted.
    ev::ResetEventState();
    ev::FormMouseDown(eo::BianKuangTopForm, 500, 12);
    EXPECT_EQ(platform::window::headless::MoveDragCount(Mod_Game::MainWindow), 1);
    // The handle is global, so it is set back to 0 after the window is destroyed; a later case
    // would otherwise find a handle that no longer has a window.
    platform::window::DestroyWindow(Mod_Game::MainWindow);
    Mod_Game::MainWindow = 0;
}

// The title toggles at y 10, but not at y 5, where a press means resizing, nor at 1000,12, which
// lies on the close button. A double click on another strip is ignored.
TEST_F(HallStrips, ADoubleClickOnTheTitleTogglesTheSizeAwayFromButtonsAndTheUpperBand) {
    struct Case {
        int16_t* window;
        int32_t x, y;
        bool toggles;
    };
    const Case cases[] = {{&eo::BianKuangTopForm, 500, 10, true},
                          {&eo::BianKuangTopForm, 500, 5, false},
                          {&eo::BianKuangTopForm, 1000, 12, false},
                          {&eo::BianKuangLeftForm, 2, 300, false}};
    for (const Case& c : cases) {
        calls.clear();
        ev::FormMouseDCLICK(*c.window, c.x, c.y);
        EXPECT_EQ(calls.size(), c.toggles ? 1u : 0u) << c.x << "," << c.y;
    }
}

// ---- sound switch

TEST_F(HallEvents, TheSoundIconSwitchesTheSoundAndKeepsTheSetting) {
    CaseFolder dir;
    // The file name is joined directly to IniPath, here as in the reader below, so the path has to
    // end with the separator.
    Mod_Game::IniPath = FromUtf8(dir.path.string() + "/");
    eo::RoomForm = Window();
    std::vector<int32_t> closed;
    EventHooks().CloseUserSound = [&](int32_t h) { closed.push_back(h); };
    int shown = 0;
    EventHooks().ShowSoundSetting = [&] { ++shown; };
    // A second reader on the file the handler is expected to write. It shows that the setting
    // reached the disk and not just SoundOn.
    clsIniFile ini;
    ini.SetINIFileName(Mod_Game::IniPath + u"GameSetting.ini");
    const std::u16string section = u"\u97f3\u6548";

    ev::Animations_Click(eo::RoomForm, 12);  // not the sound icon
    EXPECT_EQ(Mod_Function::SoundOn, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "GameSetting.ini"));

    // Stands for background music that is playing. Switching the sound off must close exactly this
    // handle and then set it to 0, so that it isn't closed a second time.
    ev::BgmHandle = 5;
    ev::Animations_Click(eo::RoomForm, 13);
    EXPECT_EQ(Mod_Function::SoundOn, 0);
    EXPECT_EQ(ini.GetIniKey(section, u"state"), u"0");
    EXPECT_EQ(closed, std::vector<int32_t>{5});
    EXPECT_EQ(ev::BgmHandle, 0);

    // Switching back on starts the background music again. It is the single entry in calls, so
    // neither switching off nor the click on the icon plays a sound. The setting display was
    // refreshed once for each of the two switches.
    ev::Animations_Click(eo::RoomForm, 13);
    EXPECT_EQ(Mod_Function::SoundOn, 1);
    EXPECT_EQ(ini.GetIniKey(section, u"state"), u"1");
    EXPECT_EQ(calls, std::vector<std::u16string>{u"PlaySound:\u80cc\u666f,1"});
    EXPECT_EQ(shown, 2);

    // A value that is neither 0 nor 1 is not switched: the file keeps the 1 from the step before
    // and the display isn't refreshed a third time.
    Mod_Function::SoundOn = 7;
    ev::Animations_Click(eo::RoomForm, 13);
    EXPECT_EQ(ini.GetIniKey(section, u"state"), u"1");
    EXPECT_EQ(shown, 2);
}

// ---- the hall's own windows

TEST_F(HallEvents, TheHoveredTileGetsFrameZeroOfItsPictureBack) {
    struct Case {
        // Number of the tile in the hall's pictures, from 1 to 26; the loop below creates all 26
        // so that each number is valid.
        int16_t tile;
        const char16_t* name;
        int16_t room;
        int32_t frames;
        int32_t picture;  // asked for; 0 none
        bool loads;
    };
    // A tile's picture comes from its number (4 gives 268), from its name, where the spaces around
    // it don't matter (72), or from the room it stands for (roominfo[2].pic, 501). Tiles 9 and 26
    // have none, so nothing is asked. A set of a single frame is asked for but not put on the
    // tile.
    const Case cases[] = {
        {4, u"", 0, 2, 268, true},
        {1, u"", 0, 3, 245, true},
        {9, u"", 0, 2, 0, false},
        {12, u" \u4efb\u52a1\u4e13\u533a ", 0, 2, 72, true},
        {13, u"x", 2, 2, 501, true},
        {13, u"x", 2, 1, 501, false},
        {26, u"", 0, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        InitFormTable();
        eo::RoomForm = Window();
        FormRecord& hall = Forms(eo::RoomForm);
        for (int i = 0; i < 26; ++i) hall.Pictures.Grow();
        tk::UI_clsPicture& tile = hall.Pictures(c.tile);
        tile.SetVisible(1);
        tile.SetGoods_Name(c.name);
        tile.SetGoods_Index(c.room);
        Mod_Room::roominfo.assign(3, RoomRecord{});
        Mod_Room::roominfo[2].pic = 501;
        ev::HoverTile = c.tile;
        std::vector<int32_t> asked;
        // Frame f is 6 + f wide, so a tile width of 6 proves that frame 0 was taken; frame 1 would
        // give 7. The group and number are recorded as one value, group 7 and picture 268 as 7268.
        EventHooks().PictureTextures = [&](int32_t group, int32_t number) {
            asked.push_back(group * 1000 + number);
            mod_QuillonEx::EnginePictureSet set;
            set.Count = static_cast<int16_t>(c.frames);
            for (int32_t f = 0; f < c.frames; ++f) {
                set.Textures.push_back(Texture(FreeImage_Allocate(6 + f, 4, 32)));
                set.Width.push_back(static_cast<float>(6 + f));
                set.Height.push_back(4);
                set.OffsetX.push_back(0);
                set.OffsetY.push_back(0);
            }
            return set;
        };
        // A width that no frame has, so an untouched tile is still recognised by its 50.
        tile.Setwidth(50);
        // The move goes to the hall window itself and not to a picture, which means that the
        // pointer has left the tile.
        ev::FormMouseMove(eo::RoomForm, 1, 1);
        EXPECT_EQ(asked, c.picture ? std::vector<int32_t>{7000 + c.picture} : std::vector<int32_t>{});
        EXPECT_FLOAT_EQ(tile.width(), c.loads ? 6.0f : 50.0f);
        EXPECT_EQ(ev::HoverTile, c.tile);
    }
}

TEST_F(HallEvents, TheUnfinishedGameQuestionStartsTheGameOnlyForFullTags) {
    struct Case {
        const char* name;
        int16_t button;
        const char16_t* tag1;
        const char16_t* tag3;
        const char16_t* windowTag;
        const char16_t* call;  // "" none
    };
    const Case cases[] = {
        {"continue", 1, u"77;10.0.0.5;9100;", u"", u"2", u"GetGameIp:0|77|10.0.0.5|9100"},
        {"one field", 1, u"77;", u"", u"2", u""},
        {"empty tag", 1, u"", u"", u"2", u""},
        {"room index 0", 1, u"77;10.0.0.5;9100;", u"", u"0", u""},
        {"enter the other room", 3, u"", u"88;10.0.0.6;9200;x;", u"2", u"GetGameIp:1|88|10.0.0.6|9200"},
        {"no other room", 3, u"77;10.0.0.5;9100;", u"", u"2", u""},
        {"other button", 2, u"77;10.0.0.5;9100;", u"88;1;2;", u"2", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFormTable();
        calls.clear();
        myinfo = MyInfoRecord{};
        eo::LastGameQueryForm = Window();
        FormRecord& q = Forms(eo::LastGameQueryForm);
        for (int i = 0; i < 3; ++i) q.Buttons.Grow();
        q.Buttons(1).SetTag(c.tag1);
        q.Buttons(3).SetTag(c.tag3);
        q.DxForm().SetTag(c.windowTag);
        Mod_Room::roominfo.assign(3, RoomRecord{});
        // Id and Roomid differ on purpose: the 31 expected in relationId can only come from id,
        // not from the 77 that is also in the tag.
        RoomRecord& room = Mod_Room::roominfo[2];
        room.id = 31;
        room.Roomid = 77;
        room.pic = 501;
        room.na = u"\u623f";
        room.gid = 9;
        room.gameExeName = u"tolmar";
        // Called directly and not through ButtonClick, so no click sound gets into calls.
        ev::LastGameQuery_ButtonClick(c.button);
        EXPECT_EQ(q.DxForm().Visible(), 0);
        EXPECT_EQ(calls, std::u16string(c.call).empty() ? std::vector<std::u16string>{}
                                                        : std::vector<std::u16string>{c.call});
        // Only continuing the game fills in myinfo, with ".exe" added to the room's program name.
        // Entering the other room through button 3 sends the request but leaves these fields as
        // they were.
        const bool continued = c.button == 1 && !std::u16string(c.call).empty();
        EXPECT_EQ(myinfo.relationId, continued ? 31 : 0);
        EXPECT_EQ(myinfo.gameExe, continued ? u"tolmar.exe" : u"");
    }
}

// The entry reply with an unfinished game and the unfinished-game notice: the room asked for
// continues at once; another room's threshold is checked first; the question names the room of
// the last game, else the last room with the unfinished game's server room id.
TEST_F(HallEvents, AnUnfinishedGameIsContinuedOrAskedAbout) {
    const std::u16string ask = u"房间的游戏还在进行,是否继续？</c>";
    struct Case {
        const char* name;
        double gold;
        int32_t lastGame;
        HallFields fields;  // empty: the notice (10,19) with fields 4 to 6
        std::vector<std::u16string> calls;
        std::u16string label;  // "" when the question stays hidden
        std::u16string tag1, tag3, windowTag;
    };
    // Fields 0 to 2 belong to the room asked for and 4 to 6 to the unfinished game. They go into
    // the tags of buttons 3 and 1, and the window's tag gets the index of the named room. Last
    // game 12 has server room 102 and is index 3; last game 11 belongs to 101, so the last room
    // with 102, index 4, is named. For the unknown 777 the button tags are filled but the question
    // stays hidden; for 555 nothing is set.
    const Case cases[] = {
        {"the unfinished game is in the room asked for", 0, 0, {u"101", u"a", u"1", u"1", u"101", u"b", u"2"},
         {u"GetGameIp:0|101|a|1"}, u"", u"", u"", u""},
        {"another room, one gold below its threshold", 999, 0, {u"101", u"a", u"1", u"1", u"102", u"b", u"2"},
         {u"ShowRoomMsg:您的金币不够房间门槛(1000)，不能进入该房间！"}, u"", u"", u"", u""},
        {"another room, no last game: the last room of the id", 1000, 0, {u"101", u"a", u"1", u"1", u"102", u"b", u"2"},
         {}, u"<c:255,255,255,0>金币场高手二场" + ask, u"102;b;2;", u"101;a;1;", u"4"},
        {"the last game's room", 1000, 12, {u"101", u"a", u"1", u"1", u"102", u"b", u"2"},
         {}, u"<c:255,255,255,0>金币场高手场" + ask, u"102;b;2;", u"101;a;1;", u"3"},
        {"a last game in no room of the id", 1000, 11, {u"101", u"a", u"1", u"1", u"102", u"b", u"2"},
         {}, u"<c:255,255,255,0>金币场高手二场" + ask, u"102;b;2;", u"101;a;1;", u"4"},
        {"an unfinished game in no known room", 1000, 0, {u"101", u"a", u"1", u"1", u"777", u"b", u"2"},
         {}, u"", u"777;b;2;", u"101;a;1;", u""},
        {"a room asked for the table lacks", 1000, 0, {u"555", u"a", u"1", u"1", u"102", u"b", u"2"},
         {}, u"", u"", u"", u""},
        {"the notice", 0, 12, {}, {}, u"<c:255,255,255,0>金币场高手场" + ask, u"102;b;2;", u"", u"3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFormTable();
        calls.clear();
        myinfo = MyInfoRecord{};
        myinfo.gold = c.gold;
        myinfo.lastRelationId = c.lastGame;
        eo::LastGameQueryForm = Window();
        FormRecord& q = Forms(eo::LastGameQueryForm);
        // Window() creates it visible, so it is hidden first; being visible afterwards then proves
        // that the handler showed the question.
        q.DxForm().SetVisible(0);
        for (int i = 0; i < 3; ++i) q.Buttons.Grow();
        for (int i = 0; i < 2; ++i) q.Labels.Grow();
        q.DxForm().SetTag(u"");
        Mod_Room::roominfo.assign(1, RoomRecord{});
        // An entry with children is a group and has no parent name; the others belong to that
        // group. The question's label joins both names, the group's first.
        auto add = [](int32_t id, int32_t roomId, const std::u16string& name, double mins, int16_t children) {
            RoomRecord r;
            r.id = id;
            r.Roomid = roomId;
            r.na = name;
            r.parentName = children ? u"" : u"金币场";
            r.mins = mins;
            r.childNum = children;
            r.gameExeName = u"tolmar";
            Mod_Room::roominfo.push_back(r);
        };
        // The order fixes the indexes that the window tag is compared with: the group is 1, and
        // ids 11, 12 and 13 are 2, 3 and 4. The threshold of 1000 belongs to server room 101
        // alone, so a player with 1000 gold passing shows that the room asked for is checked, not
        // the one with the unfinished game at 20000.
        add(1, 0, u"金币场", 0, 3);
        add(11, 101, u"新手场", 1000, 0);
        add(12, 102, u"高手场", 20000, 0);
        add(13, 102, u"高手二场", 20000, 0);
        // The notice carries the unfinished game alone. As no room was asked for, button 3 keeps
        // an empty tag, and a click on it has nothing to enter.
        if (c.fields.empty())
            Services().LastGameTip({u"102", u"b", u"2"});
        else
            Services().chooseEnterGame(c.fields);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(q.DxForm().Visible() != 0, !c.label.empty());
        EXPECT_EQ(q.Labels(2).caption(), c.label);
        EXPECT_EQ(q.Buttons(1).Tag(), c.tag1);
        EXPECT_EQ(q.Buttons(3).Tag(), c.tag3);
        EXPECT_EQ(q.DxForm().Tag(), c.windowTag);
        if (!c.label.empty()) {
            EXPECT_EQ(eo::SelectedControlKey, u"Form" + N(eo::LastGameQueryForm));
        }
        // The notice's "否" only hides the question.
        if (c.fields.empty()) {
            ev::LastGameQuery_ButtonClick(3);
            EXPECT_EQ(calls, c.calls);
            EXPECT_EQ(q.DxForm().Visible(), 0);
        }
    }
}

TEST_F(HallEvents, TheDonationWindowKeepsTheAmountWithinThePetalsAndTheDaysRemainder) {
    struct Case {
        const char* name;
        int32_t petals;
        int16_t left;
        const char16_t* amount;
        std::vector<int16_t> buttons;
        const char16_t* expect;
        const char16_t* notice;  // "" none
    };
    // Buttons are 1 close, 2 minus, 3 plus and 4 donate. Plus stops at the smaller limit: from 8
    // with 50 petals and 10 left today, four clicks end at 10. Text that isn't a number counts as
    // 0, so one plus gives 1. Donating checks the amount but doesn't correct it: 4 with 3 petals
    // and 12 with 10 left each bring a notice and stay in the box.
    const Case cases[] = {
        {"plus stops at the petals", 3, 10, u"0", {3, 3, 3, 3, 3}, u"3", u""},
        {"plus stops at the day", 50, 10, u"8", {3, 3, 3, 3}, u"10", u""},
        {"minus stops at 0", 50, 10, u"1", {2, 2}, u"0", u""},
        {"not a number", 50, 10, u"abc", {3}, u"1", u""},
        {"close resets", 50, 10, u"7", {1}, u"0", u""},
        {"donate nothing", 50, 10, u"0", {4}, u"0", u""},
        {"too few petals", 3, 10, u"4", {4}, u"4", u"\u60a8\u7684\u73ab\u7470\u82b1\u74e3\u6570\u91cf\u4e0d\u591f4\u4e2a"},
        {"over the day", 50, 10, u"12", {4}, u"12",
         u"\u60a8\u4eca\u5929\u5269\u4e0b\u6350\u732e\u73ab\u7470\u82b1\u6570\u91cf\u4e3a10\u4e2a"},
        {"disconnected", 50, 10, u"5", {4}, u"5", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitFormTable();
        calls.clear();
        eo::RoseContributeForm = Window();
        FormRecord& f = Forms(eo::RoseContributeForm);
        AddTextBoxFromSkin(eo::RoseContributeForm, 10, 10, 60, 20, u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 0,
                           0xFFFFFFFFu, 1, 0);
        f.TextBoxes(1).Settext(c.amount);
        // Makes sure that the box took the starting text as given, "abc" included; otherwise the
        // expected result would rest on a different start.
        ASSERT_EQ(f.TextBoxes(1).text(), c.amount);
        for (int i = 0; i < 4; ++i) f.Buttons.Grow();
        f.Buttons(4).SetEnabled(1);
        ev::RosePetals = c.petals;
        ev::RoseLeftToday = c.left;
        eo::MouseButton = 1;
        for (int16_t b : c.buttons) ev::ButtonClick(eo::RoseContributeForm, b);
        EXPECT_EQ(f.TextBoxes(1).text(), c.expect);
        std::vector<std::u16string> notices;
        // The clicks go through ButtonClick, so calls also holds a click sound for each. Only the
        // notices are kept, without their prefix of 12 characters.
        for (const auto& call : calls)
            if (call.rfind(u"ShowRoomMsg:", 0) == 0) notices.push_back(call.substr(12));
        EXPECT_EQ(notices, std::u16string(c.notice).empty() ? std::vector<std::u16string>{}
                                                            : std::vector<std::u16string>{c.notice});
        // Donate must be usable again after each sequence, including the disconnected one, where
        // the amount passes both checks but can't be sent.
        EXPECT_EQ(f.Buttons(4).Enabled(), 1);
        EXPECT_EQ(f.DxForm().Visible(), std::string(c.name) == "close resets" ? 0 : 1);
    }
}

TEST_F(HallEvents, ThePromotionLinkOpensTheSignedAddressFromTheSettings) {
    CaseFolder dir;
    // The folder as the start sets it: the running program's, without a trailing "/".
    ASSERT_NE(Mod_Game::RunningProgram().folder.back(), '/');
    // Unlike IniPath above, this folder has no separator at its end, so the handler has to add one
    // before the file name.
    Mod_Game::ProgramFolder = dir.path.string();
    eo::RoomForm = Window();
    myinfo.userId = 1234567;
    std::vector<std::string> opened;
    EventHooks().OpenPage = [&](std::string_view url) { opened.emplace_back(url); };
    eo::MouseButton = 1;

    ev::Labels_Click(eo::RoomForm, 25);  // no settings: nothing opens
    EXPECT_TRUE(opened.empty());

    clsIniFile ini;
    // The file is created only after the first click, and the clicks below find it: the settings
    // are read at the click and not kept from an earlier failed attempt.
    ini.SetINIFileName(FromUtf8((dir.path / "setting.ini").string()));
    ini.WriteIniKey(u"promotion", u"url", u"https://promo.example/u");
    // The key contains punctuation, among it a ";", which many ini readers take as the start of a
    // comment. It has to come back from the file unchanged, or the digest in the address would
    // differ.
    const std::u16string key = u"k3Y-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJK.,;!";
    ini.WriteIniKey(u"promotion", u"key", key);
    // d1 carries the user id in plain form, and d2 is the MD5 of the id directly followed by the
    // key, with nothing between them.
    const std::string expect = "https://promo.example/u?d1=1234567&d2=" + ToUtf8(Mod_MD5::MD5Text(u"1234567" + key));
    struct Case {
        int16_t mouse, label;
        bool opens;
    };
    // Labels 25 and 26 both open the address, and only on a left click; the neighbouring label 24
    // and a right click open nothing.
    for (const Case& c : {Case{1, 25, true}, Case{1, 26, true}, Case{1, 24, false}, Case{2, 25, false}}) {
        opened.clear();
        eo::MouseButton = c.mouse;
        ev::Labels_Click(eo::RoomForm, c.label);
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{expect} : std::vector<std::string>{}) << c.label;
    }
}

TEST_F(HallEvents, HoveringThePromotionLinkWidensPicture42AndSetsThePointer) {
    eo::RoomForm = Window();
    FormRecord& hall = Forms(eo::RoomForm);
    // The handler addresses picture 42 and labels 25 and 26 by number, so the window needs at
    // least that many. New pictures start hidden, which the check after label 24 relies on.
    for (int i = 0; i < 42; ++i) hall.Pictures.Grow();
    for (int i = 0; i < 26; ++i) hall.Labels.Grow();
    hall.Labels(25).Setwidth(40);
    myinfo.userId = 1234567;
    ev::Labels_MouseMove(eo::RoomForm, 24);
    EXPECT_EQ(EventHooks().MainPointer(), 0);
    EXPECT_EQ(hall.Pictures(42).Visible(), 0);
    // The pointer is over label 26, yet the picture is sized from label 25: its width plus 63.
    ev::Labels_MouseMove(eo::RoomForm, 26);
    EXPECT_EQ(EventHooks().MainPointer(), 99);
    EXPECT_EQ(hall.Pictures(42).Visible(), 1);
    EXPECT_FLOAT_EQ(hall.Pictures(42).width(), hall.Labels(25).width() + 63);
    // Already the custom pointer: nothing more.
    hall.Pictures(42).SetVisible(0);
    // The pointer value works as the guard: while it is already 99, a further move neither shows
    // nor resizes the picture, so the work isn't repeated on each mouse move.
    ev::Labels_MouseMove(eo::RoomForm, 25);
    EXPECT_EQ(hall.Pictures(42).Visible(), 0);
}

}  // namespace
