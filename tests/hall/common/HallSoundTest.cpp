// The lobby's sounds over a recording engine table: names looked up in ogg.ini, one music at a
// time at volume 0.3, interface and game sounds, nothing while the sound is off; the stored
// switch; the toggle's picture; and the case-blind file test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hall/EventServices.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_FunctionSound.h"
#include "client/clsIniFile.h"
#include "platform/text/TextCodec.h"
#include "tests/hall/common/HallSetFixture.h"
#include "tests/hall/common/TempFolder.h"

namespace {

using platform::text::FromUtf8;
namespace eo = Mod_EngineOper;
namespace tk = toolkit;
namespace mf = Mod_Function;

// Replaces the engine's sound functions with recorders that write each call as a line of text, so
// a test can compare calls and their order. A case gets its own folder with an ogg.ini, in which
// PlaySound looks up names, and GetSetting reads the stored switch from GameSetting.ini beside it.
// The toggle case joins the two: a click on the icon changes the switch, the file, the picture and
// the music. The last case tests the file check alone.
std::vector<std::string>& SoundCalls() {
    static std::vector<std::string> calls;
    return calls;
}
// Music and interface sounds draw their handles from this one counter, so a "close" line tells
// which sound was meant.
int32_t g_nextHandle = 0;
int32_t RecordBgm(const char* p) {
    SoundCalls().push_back(std::string("bgm ") + p);
    return ++g_nextHandle;
}
int32_t RecordUi(const char* p) {
    SoundCalls().push_back(std::string("ui ") + p);
    return ++g_nextHandle;
}
void RecordVolume(int32_t g, float v) { SoundCalls().push_back("volume " + std::to_string(g) + " " + std::to_string(v)); }
int32_t RecordClose(int32_t h) {
    SoundCalls().push_back("close " + std::to_string(h));
    return 1;
}
int32_t RecordGame(int32_t seat, const char* p, int32_t loop) {
    SoundCalls().push_back("game " + std::to_string(seat) + " " + p + " " + std::to_string(loop));
    return 1;
}

class HallSound : public hall_test::HallSetFixture {
protected:
    void SetUp() override {
        HallSetFixture::SetUp();
        ResetEventHooks();
        Mod_Events::ResetEventState();
        dir_ = ProcessTempPath("qx_hall_sound");
        // Removes what an interrupted run may have left behind.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The slash at the end is needed, because file names are appended to IniPath directly.
        Mod_Game::IniPath = FromUtf8(dir_.string() + "/");
        Mod_Game::DataPath = u"/inst/data/";
        // ogg.ini as the installation keeps it: GBK.
        std::ofstream(dir_ / "ogg.ini", std::ios::binary)
            << platform::text::Utf8ToGbk("[背景]\r\n1=bgm\r\n[点击按钮]\r\n1=click\r\n[中奖]\r\n1=win\r\n[ogg]\r\n"
                                         "bgm=\\bgm.ogg\r\nclick=\\click.ogg\r\n");
        mod_QuillonEx::QuillonExportTable table;
        table.PlayBGMSound = RecordBgm;
        table.PlayUISound = RecordUi;
        table.SetVolume = RecordVolume;
        table.CloseUserSound = RecordClose;
        table.Card_PlayGameSound = RecordGame;
        // Must come after the base SetUp, which installs its own table. This one replaces it, so
        // map and camera calls are not recorded in these cases.
        mod_QuillonEx::SetExports(table);
        SoundCalls().clear();
        g_nextHandle = 0;
        mf::SoundOn = 1;
    }
    void TearDown() override {
        Mod_Events::ResetEventState();
        ResetEventHooks();
        Mod_Game::IniPath.clear();
        std::filesystem::remove_all(dir_);
        HallSetFixture::TearDown();
    }
    std::filesystem::path dir_;
};

// A name is looked up in two steps: section 背景 gives "bgm", and the [ogg] section turns that into
// \bgm.ogg, played as /inst/data/music/bgm.ogg. When either step finds nothing, the path ends at
// the music folder and the call is still made. The third argument picks the engine function: 1
// music, 2 interface, 3 game sound.
TEST_F(HallSound, NamesPlayTheirFilesAndOneMusicAtATime) {
    // Built with the same conversion as the recorder uses, so the digits of 0.3f agree.
    const std::string vol = "volume 1 " + std::to_string(0.3f);
    mf::PlaySound(u"\u80cc\u666f", 0, 1);  // 背景
    // Playing the music again closes handle 1 before the new start, which gets handle 2.
    mf::PlaySound(u"\u80cc\u666f", 0, 1);
    mf::PlaySound(u"\u70b9\u51fb\u6309\u94ae", 0, 2);  // 点击按钮
    mf::PlaySound(u"\u4e2d\u5956", 1, 3);  // 中奖: listed without a file entry
    mf::PlaySound(u"nothing", 0, 2);
    const std::vector<std::string> want = {vol,
                                           "bgm /inst/data/music/bgm.ogg",
                                           "close 1",
                                           vol,
                                           "bgm /inst/data/music/bgm.ogg",
                                           "ui /inst/data/music/click.ogg",
                                           "game 0 /inst/data/music 1",
                                           "ui /inst/data/music"};
    EXPECT_EQ(SoundCalls(), want);
    // Later interface sounds took handles 3 and 4, but the music's handle is kept apart from them.
    EXPECT_EQ(Mod_Events::BgmHandle, 2);
    // Off: nothing at all, music included.
    SoundCalls().clear();
    mf::SoundOn = 0;
    mf::PlaySound(u"\u80cc\u666f", 0, 1);
    mf::PlaySound(u"\u70b9\u51fb\u6309\u94ae", 0, 2);
    // The music request is dropped before the running music would be closed, so there is no
    // "close" line either.
    EXPECT_TRUE(SoundCalls().empty());
    // Any other stored value plays.
    mf::SoundOn = 2;
    mf::PlaySound(u"\u70b9\u51fb\u6309\u94ae", 0, 2);
    EXPECT_EQ(SoundCalls(), std::vector<std::string>{"ui /inst/data/music/click.ogg"});
}

TEST_F(HallSound, TheStoredSwitch) {
    struct Case {
        const char* file;  // nullptr: no file
        uint8_t on;
    };
    // A missing file means on, but a file without the 音效 section reads as 0, which is off. Other
    // numbers, such as 2, are kept as stored.
    const Case cases[] = {{nullptr, 1}, {"[音效]\r\nstate=0\r\n", 0}, {"[音效]\r\nstate=1\r\n", 1},
                          {"[音效]\r\nstate=2\r\n", 2}, {"[其他]\r\nx=1\r\n", 0}};
    for (const Case& c : cases) {
        std::filesystem::remove(dir_ / "GameSetting.ini");
        if (c.file) std::ofstream(dir_ / "GameSetting.ini", std::ios::binary) << platform::text::Utf8ToGbk(c.file);
        // No case expects 9, so a GetSetting that wrote nothing would be noticed.
        mf::SoundOn = 9;
        mf::GetSetting();
        EXPECT_EQ(mf::SoundOn, c.on) << (c.file ? c.file : "no file");
    }
}

TEST_F(HallSound, TheToggleSwitchesTheMusicAndItsPicture) {
    CreateForm(FrameFiles{}, 0);
    eo::RoomForm = Mod_Form::FormCount();
    std::vector<int32_t> pictures;
    // Supplies a made-up picture set and notes which one was asked for: group 7, number 254
    // becomes 7254.
    EventHooks().PictureTextures = [&](int32_t group, int32_t number) {
        pictures.push_back(group * 1000 + number);
        mod_QuillonEx::EnginePictureSet set;
        set.Count = 2;
        set.Textures.resize(2);
        set.OffsetX = set.OffsetY = {3, 4};
        set.Width = {20, 30};
        set.Height = {28, 40};
        return set;
    };
    mf::GetSetting();  // no file: on
    mf::ShowSoundSetting();
    mf::PlaySound(u"\u80cc\u666f", 0, 1);
    tk::UI_clsAnimation& icon = Mod_Form::Forms(eo::RoomForm).Animations(13);
    EXPECT_TRUE(icon.Visible());
    // Size comes from the first of the two textures, 20 by 28, not from the second.
    EXPECT_EQ(icon.width(), 20);
    EXPECT_EQ(icon.height(), 28);
    Mod_Events::Animations_Click(eo::RoomForm, 13);
    EXPECT_EQ(mf::SoundOn, 0);
    clsIniFile ini;
    // Read back through a separate reader, to prove that the switch reached the file and not just
    // memory.
    ini.SetINIFileName(Mod_Game::IniPath + u"GameSetting.ini");
    EXPECT_EQ(ini.GetIniKey(u"\u97f3\u6548", u"state"), u"0");
    EXPECT_EQ(SoundCalls().back(), "close 1");
    // Switching off closes the music and clears its handle; the next click starts it again from
    // the file.
    EXPECT_EQ(Mod_Events::BgmHandle, 0);
    Mod_Events::Animations_Click(eo::RoomForm, 13);
    EXPECT_EQ(SoundCalls().back(), "bgm /inst/data/music/bgm.ogg");
    // One picture from ShowSoundSetting and one for each click: 7254 is on, 7255 is off.
    EXPECT_EQ(pictures, (std::vector<int32_t>{7254, 7255, 7254}));
    // A stored 2: the off picture, and the toggle changes nothing.
    mf::SoundOn = 2;
    mf::ShowSoundSetting();
    Mod_Events::Animations_Click(eo::RoomForm, 13);
    EXPECT_EQ(mf::SoundOn, 2);
    EXPECT_EQ(pictures.back(), 7255);
    // The fourth request came from ShowSoundSetting; the click on a stored 2 asked for none.
    EXPECT_EQ(pictures.size(), 4u);
}

TEST_F(HallSound, FilesAreFoundWithoutRegardToCaseAndProgramsWithoutExe) {
    std::ofstream(dir_ / "Launch") << "x";
    std::ofstream(dir_ / "ver.INI") << "x";
    std::ofstream(dir_ / ".hidden.ini") << "x";
    std::filesystem::create_directories(dir_ / "games");
    const std::string d = dir_.string() + "/";
    struct Case {
        std::string path, name;
        bool found;
    };
    // "Launch" answers for launch.exe because the ending is dropped and case is ignored. The name
    // must also match the file in the path, so ver.ini does not answer for remark.ini. Folders,
    // dot files and paths through a missing folder count as not found.
    const Case cases[] = {{d + "launch.exe", "launch.exe", true}, {d + "LAUNCH", "launch.exe", true},
                          {d + "ver.ini", "VER.ini", true},       {d + "ver.ini", "remark.ini", false},
                          {d + "games", "games", false},          {d + "items.ini", "items.ini", false},
                          {d + ".hidden.ini", ".hidden.ini", false}, {d + "nowhere/x.ini", "x.ini", false}};
    for (const Case& c : cases)
        EXPECT_EQ(mf::Is_File_Exist(FromUtf8(c.path), FromUtf8(c.name)), c.found) << c.path << " " << c.name;
}

}  // namespace
