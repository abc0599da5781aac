// The engine library as the clients see it: loaded by file name, every function bound by name.
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/system/Clock.h"
#include "platform/window/Window.h"
#include "tests/engine/exports/ExportsHost.h"
#include "tests/engine/support/HeadlessClientWindow.h"

namespace {

using qxtest::ReadLines;

// The exports whose body runs under the guard; every other export lets an exception through.
const std::set<std::string> kGuarded = {
    "QL_AddDeviceRef", "QL_AddFlyCharacter", "QL_AddNewEffect", "QL_AddNickName", "QL_AddPlayerOper",
    "QL_AddPlayerSimpleOper", "QL_AddPushCharacter", "QL_AddScreenParticleEffect", "QL_AddScreenText",
    "QL_AddSource2FilePath", "QL_BeatPlayerBack", "QL_BeginAddPlayer", "QL_BeginShowBigPlayer", "QL_BlowUp",
    "QL_Card_BeginDealCard", "QL_Card_ClearCard", "QL_Card_ClearDesk", "QL_Card_ClearShowOutCard",
    "QL_Card_CreateDeskSeat", "QL_Card_GetCardByRect", "QL_Card_PutDownCard", "QL_Card_PutUpCard",
    "QL_Card_SetDeskSeatCard", "QL_Card_SetDeskSeatHoldCardStyle", "QL_Card_SetDeskSeatPos",
    "QL_Card_SetDeskSeatShowPos", "QL_Card_SetDeskShowPos", "QL_Card_SetDeskType", "QL_Card_ShowCardOutByIndex",
    "QL_Card_ShowCardOutByValue", "QL_Card_ShowFinalCard", "QL_Card_ShowHandCard", "QL_ClearAllName",
    "QL_ClearFinalCard", "QL_ClearMapSence", "QL_ClearScreenText", "QL_CreateGoodsByRemote", "QL_CreateMyFont",
    "QL_CreateMyFontEx", "QL_DeleteAllGoods", "QL_DeleteAllPlayer", "QL_DeleteAllScreenParticleEffect",
    "QL_DeleteAllSkill", "QL_DeleteEffect", "QL_DeleteEffectExceptInQueue", "QL_DeleteGoods", "QL_DeleteNickName",
    "QL_DeletePlayer", "QL_DeleteScreenParticleEffect", "QL_Dwindle", "QL_EndAddPlayer", "QL_EndEngine",
    "QL_EndInitialize", "QL_EndShowBigPlayer", "QL_GenerateTexture", "QL_GetBigPath", "QL_GetCharFiImg",
    "QL_GetCharSize", "QL_GetDirection", "QL_GetFormatPath", "QL_GetMapExtInfo", "QL_GetMapName", "QL_GetMapPicture",
    "QL_GetPicture", "QL_GetPlayerPicture", "QL_GetStringFiImg", "QL_GetStringSize", "QL_LockScreen",
    "QL_PlayMapEffect", "QL_RefreshPlayerDisplay", "QL_ReleaseBigPath", "QL_ReleaseDeviceRef", "QL_ReleasePicture",
    "QL_RenderScreenParticleEffect", "QL_ResizeScene", "QL_SetBigPlayerInfo", "QL_SetBloodInfo",
    "QL_SetCameraTrackVirtualEx", "QL_SetDynamicBlockInfo", "QL_SetGameStart", "QL_SetMiniMapPos",
    "QL_SetPlayerBody", "QL_SetPlayerWeapon", "QL_SetRotate", "QL_SetScale", "QL_SetScreenParticleEffectPos",
    "QL_SkipEffect", "QL_SkipEffectEx", "QL_UnLockScreen", "QL_changeMap",
    // The sound exports (QL_InitSound does nothing and stays unguarded).
    "QL_PlayUISound", "QL_PlayBGMSound", "QL_PlayConditionSound", "QL_SetVolume", "QL_GetVolume",
    "QL_SetSoundEnable", "QL_CloseUserSound", "QL_closeSoundGroup", "QL_SetSoundVolume"};

class ExportsLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(qxtest::Library(), nullptr);
        folder_ = qxtest::MakeTempFolder();
        // A start and a stop leave the working folder (and so both logs) in our folder.
        QX_FN(QL_BeginInitializeEx)(0, 1, 1024, 728, folder_.c_str());
        QX_FN(QL_EndEngine)();
        // The engine starts on a headless client window.
        window_ = qxtest::HeadlessClientWindow(1024, 728);
    }
    void TearDown() override {
        QX_FN(QX_ForceGuardFault)(nullptr);
        QX_FN(QL_EndEngine)();
        if (window_) platform::window::DestroyWindow(window_);
        std::filesystem::remove_all(folder_);
    }
    void Start() { ASSERT_NE(QX_FN(QL_BeginInitializeEx)(window_, 1, 1024, 728, folder_.c_str()), nullptr); }

    std::string ErrLog() const { return folder_ + "QL_Err.log"; }
    std::string EndLog() const { return folder_ + "Quillon.log"; }

    std::string folder_;
    platform::window::HWND window_ = 0;
};

TEST_F(ExportsLibrary, EveryExportOfTheCatalogueResolvesAndAnswersWithoutAnEngine) {
    const auto& cases = qxtest::NoEngineCases();
    ASSERT_EQ(cases.size() + 1, 222u);  // and QL_BeginInitializeEx, which starts one
    ASSERT_NE(qxtest::Symbol("QL_BeginInitializeEx"), nullptr);
    for (const auto& c : cases) {
        void* function = qxtest::Symbol(c.name);
        ASSERT_NE(function, nullptr) << c.name;
        EXPECT_EQ(c.call(function), c.expected) << c.name;
    }
    // The sweep called QL_EndEngine once: one line in the end log, nothing in the error log.
    EXPECT_EQ(ReadLines(EndLog()), std::vector<std::string>{"QL_EndEngine"});
    EXPECT_FALSE(std::filesystem::exists(ErrLog()));
}

// The same calls against a started engine with nothing loaded: the exports that reach a manager
// take null arguments without faulting (no guard had to catch anything).
TEST_F(ExportsLibrary, EveryExportTakesNullArgumentsWithAStartedEngine) {
    Start();
    for (const auto& c : qxtest::NoEngineCases()) {
        if (std::string(c.name) == "QL_EndEngine") continue;
        c.call(qxtest::Symbol(c.name));
    }
    EXPECT_FALSE(std::filesystem::exists(ErrLog())) << ReadLines(ErrLog()).front();
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 1);  // the sweep ran the second stage
}

TEST_F(ExportsLibrary, EndEngineWithoutAnEngineAppendsToTheEndLog) {
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 0);
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 0);
    EXPECT_EQ(ReadLines(EndLog()), (std::vector<std::string>{"QL_EndEngine", "QL_EndEngine"}));

    // With an engine the stop runs and writes nothing; after an initialised start it reports 1.
    Start();
    QX_FN(QL_EndInitialize)();
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 1);
    Start();
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 0);  // stopped before the second stage
    // Besides the two lines of the stops, only the sound manager's note of a start without an
    // audio device (once a process) may be there.
    const auto lines = ReadLines(EndLog());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "QL_EndEngine"), 2);
    for (const auto& line : lines)
        EXPECT_TRUE(line == "QL_EndEngine" || line.find("no audio device") != std::string::npos) << line;
    EXPECT_LE(lines.size(), 3u);
}

TEST_F(ExportsLibrary, SecondStartWithoutAStopChangesNothing) {
    Start();
    const std::string other = qxtest::MakeTempFolder();
    EXPECT_EQ(QX_FN(QL_BeginInitializeEx)(0, 1, 800, 600, other.c_str()), nullptr);
    QX_FN(QL_EndEngine)();
    QX_FN(QL_EndEngine)();  // no engine now: the line lands in the first folder
    EXPECT_EQ(ReadLines(EndLog()).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(other + "Quillon.log"));
    std::filesystem::remove_all(other);
}

// A fault in a guarded export: the long line, then the short line, both naming the export;
// the export answers its zero result.
TEST_F(ExportsLibrary, ExceptionInAGuardedExportLeavesTwoLinesAndAZeroResult) {
    Start();
    const std::string fontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    struct Case {
        const char* name;
        double (*call)(const std::string& font);
    };
    const Case cases[] = {
        {"QL_CreateMyFontEx",
         [](const std::string& font) { return double(QX_FN(QL_CreateMyFontEx)(font.c_str(), "guard", 12, 12)); }},
        {"QL_ResizeScene",
         [](const std::string&) {
             QX_FN(QL_ResizeScene)(800, 600, 1);
             return 0.0;
         }},
        {"QL_EndEngine", [](const std::string&) { return double(QX_FN(QL_EndEngine)()); }},
    };
    const std::string head = R"(^[ \d]\d:[ \d]\d:[ \d]\d\[\d+\]Err:threadid=\d+ )";
    for (const Case& c : cases) {
        std::filesystem::remove(ErrLog());
        QX_FN(QX_ForceGuardFault)(c.name);
        EXPECT_EQ(c.call(fontPath), 0.0) << c.name;
        const auto lines = ReadLines(ErrLog());
        ASSERT_EQ(lines.size(), 2u) << c.name;
        const std::string desc = std::string(" desc=Quillon::") + c.name + "$";
        EXPECT_TRUE(std::regex_search(lines[0], std::regex(head +
                                                           R"(addr=0x[0-9a-f]+ code=e06d7363 flag=1 )"
                                                           R"(BaseInfo: base=0x[0-9a-f]+ size=\d+ )"
                                                           R"(entry=0x[0-9a-f]+ time=\(\w{3} \w{3} [ \d]\d )"
                                                           R"(\d\d:\d\d:\d\d \d{4}\))" +
                                                           desc)))
            << lines[0];
        EXPECT_TRUE(std::regex_search(lines[1], std::regex(head + "code=e06d7363" + desc))) << lines[1];
    }
    // The engine survived the guarded stop that faulted, and a fault is one-shot.
    EXPECT_EQ(QX_FN(QL_BeginInitializeEx)(0, 1, 1024, 728, folder_.c_str()), nullptr);
    EXPECT_EQ(QX_FN(QL_CreateMyFontEx)(fontPath.c_str(), "guard", 12, 12), 1);
}

// Exactly the guarded exports catch a fault in their body: each logs two lines under its own
// name and answers 0; a fault asked of an unguarded export never fires.
TEST_F(ExportsLibrary, ExactlyTheGuardedExportsCatchAndLog) {
    ASSERT_EQ(kGuarded.size(), 99u);
    for (const auto& c : qxtest::NoEngineCases()) {
        std::filesystem::remove(ErrLog());
        QX_FN(QX_ForceGuardFault)(c.name);
        const double answer = c.call(qxtest::Symbol(c.name));
        QX_FN(QX_ForceGuardFault)(nullptr);
        const auto lines = ReadLines(ErrLog());
        if (kGuarded.count(c.name)) {
            EXPECT_EQ(answer, 0.0) << c.name;
            ASSERT_EQ(lines.size(), 2u) << c.name;
            const std::string desc = std::string(" desc=Quillon::") + c.name;
            EXPECT_TRUE(lines[0].ends_with(desc) && lines[1].ends_with(desc)) << c.name;
        } else {
            EXPECT_TRUE(lines.empty()) << c.name;
        }
    }
}

TEST_F(ExportsLibrary, EngineTimeAndServerTimeFollowTheEngineClock) {
    platform::sys::TestClock clock(5000);
    Start();
    EXPECT_EQ(QX_FN(QL_GetEngineTime)(), 0.0);
    clock.Advance(1234);
    EXPECT_EQ(QX_FN(QL_GetEngineTime)(), 1234.0);
    EXPECT_EQ(QX_FN(QL_AdjustServerTime)(6, 1000000.0, 0), 1);
    EXPECT_EQ(QX_FN(QL_GetNowSvrTime)(), 1000006.0);
    EXPECT_EQ(QX_FN(QL_SvrToEngTime)(1000006.0), 1234.0);
    clock.Advance(10);
    EXPECT_EQ(QX_FN(QL_GetNowSvrTime)(), 1000016.0);

    // Frames: the end of a frame answers the frame's start time.
    QX_FN(QL_BeginRender)();
    clock.Advance(5);
    EXPECT_EQ(QX_FN(QL_EndRender)(), 1244u);
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 0);
    EXPECT_EQ(QX_FN(QL_GetEngineTime)(), 0.0);
}

TEST_F(ExportsLibrary, FontsAreRegisteredAndMeasuredThroughTheExports) {
    const std::string fontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    if (!std::filesystem::exists(fontPath)) GTEST_SKIP() << "no wqy font";
    int32_t width = -1, height = -1;
    EXPECT_EQ(QX_FN(QL_CreateMyFontEx)(fontPath.c_str(), "hei", 12, 12), 0);  // no engine
    Start();
    ASSERT_EQ(QX_FN(QL_CreateMyFontEx)(fontPath.c_str(), "hei", 12, 12), 1);
    EXPECT_GT(QX_FN(QL_GetCharSize)("hei", "Hello", &width, &height, 0, 0, 0), 0);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(QX_FN(QL_GetCharSize)("unknown", "Hello", &width, &height, 0, 0, 0), 0);

    // The platform client's way: the font file registered as a category-12 source under font
    // id 1, then the font made from that id.
    EXPECT_EQ(QX_FN(QL_CreateMyFont)(1, "screen", 24, 24), 0);
    EXPECT_EQ(QX_FN(QL_AddSource2FilePath)(fontPath.c_str(), 12, 1, 0, 0), 0);
    EXPECT_EQ(QX_FN(QL_CreateMyFont)(1, "screen", 24, 24), 1);
    EXPECT_GT(QX_FN(QL_GetStringSize)("screen", "Hello", &width, &height, 0), 0);

    // A stop destroys the fonts with the engine; the next start begins without them.
    QX_FN(QL_EndEngine)();
    Start();
    EXPECT_EQ(QX_FN(QL_GetCharSize)("hei", "Hello", &width, &height, 0, 0, 0), 0);
}

TEST_F(ExportsLibrary, Md5OfBytesAndFiles) {
    char out[33];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(QX_FN(QL_GetStringMD5)("abc", 3, out), 1);
    EXPECT_EQ(std::string(out, 32), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(out[32], '#');  // exactly 32 bytes, no terminator

    std::memset(out, '#', sizeof out);
    EXPECT_EQ(QX_FN(QL_GetStringMD5)("abc", -1, out), 0);
    EXPECT_EQ(QX_FN(QL_GetFileMd5)((folder_ + "missing.bin").c_str(), out), 0);
    EXPECT_EQ(QX_FN(QL_GetFileMd5)(nullptr, out), 0);
    EXPECT_EQ(out[0], '#');

    {
        std::FILE* f = std::fopen((folder_ + "empty.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_EQ(QX_FN(QL_GetFileMd5)((folder_ + "empty.bin").c_str(), out), 1);
    EXPECT_EQ(std::string(out, 32), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(ExportsLibrary, MemoryInfoFillsOnlyTheGivenOutputs) {
    int32_t total = -1, available = -1, texture = -1;
    QX_FN(QL_GetMemInfo)(&total, &available, nullptr, nullptr, &texture);
    EXPECT_GT(total, 0);
    EXPECT_GT(available, 0);
    EXPECT_LE(available, total);
    EXPECT_EQ(texture, 0);  // no render device
    QX_FN(QL_GetMemInfo)(nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A memory fault is not swallowed: it is logged, then the process ends.
TEST_F(ExportsLibrary, MemoryFaultIsLoggedAndEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(raise(SIGSEGV), "");
    const auto lines = ReadLines(ErrLog());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_search(lines[0], std::regex(R"(^[ \d]\d:[ \d]\d:[ \d]\d\[0\]Err:threadid=\d+ )"
                                                       R"(addr=0x[0-9a-f]+ code=c0000005 flag=0 BaseInfo: )")))
        << lines[0];
}

}  // namespace
