/*
 * Tests how the launcher finds its target, either from a command line of owner, game name and id
 * or from the [Hall] section of an ini file. Both ways leave their result in static members of
 * Mod_Main, which outlive a case. The last part checks what follows from a target: mutex name,
 * installed state and server paths.
 */
#include <gtest/gtest.h>

#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "launcher/Mod_Update.h"
#include "launcher/common/LauncherTestFiles.h"
#include "platform/text/TextCodec.h"

using platform::text::FromUtf8;

TEST(LauncherCommandLine, ThreeFieldForm) {
    // -1 means the line does not split into three fields, -2 that it does but one is unusable.
    // "1-my-game-7" makes four fields, so a name cannot contain a hyphen; "12345--7" makes three
    // with an empty name. Blanks around a name are dropped.
    const struct {
        const char* line;
        int32_t result;
        intptr_t owner = 0;
        const char16_t* dir = nullptr;
        const char16_t* exe = nullptr;
        int32_t id = 0;
    } cases[] = {
        {"655-tolmar-9", 0, 655, u"/games/tolmar/", u"tolmar", 9},
        {"12345- tolmar -7", 0, 12345, u"/games/tolmar/", u"tolmar", 7},
        {"12345-tolmar-0", -2}, {"0-tolmar-7", -2}, {"12345--7", -2}, {"12345- -7", -2},
        {"a-b", -1}, {"1-2-3-4", -1}, {"1-my-game-7", -1}, {"", -1},
        {"x-tolmar-7", -2}, {"12-tolmar-y", -2},
        {"12-tolmar-99999999999", -2},  // does not fit 32 bits
        // A game name leads to a folder: separators and ".." are refused.
        {"12-../../etc-7", -2}, {"12-a/b-7", -2}, {"12-a\\b-7", -2}, {"12-..-7", -2},
    };
    for (const auto& c : cases) {
        // No accepted line yields these values, so a leftover from the case before cannot pass.
        Mod_Main::GameID = 1;
        Mod_Main::GameDir = std::u16string(u"/");
        EXPECT_EQ(Mod_Main::ParseCmdLine(FromUtf8(c.line)), c.result) << c.line;
        if (c.result == 0) {
            EXPECT_EQ(Mod_Main::OwnerHwnd, c.owner) << c.line;
            EXPECT_EQ(Mod_Main::GameDir, c.dir) << c.line;
            EXPECT_EQ(Mod_Main::GameExe, c.exe) << c.line;
            EXPECT_EQ(Mod_Main::GameID, c.id) << c.line;
        } else {
            EXPECT_EQ(Mod_Main::GameDir, u"/") << c.line;  // nothing taken from a refused line
        }
    }
}

TEST(LauncherCommandLine, HallIniAndTarget) {
    qxtest::TempFolder dir;
    Mod_Function::SetAppPath(dir.Path());
    // ID and Name fall back separately: "../evil" gives way to wendrel while ID 7 stays. An ID
    // counts by its leading digits (42abc is 42) and must be positive and fit 32 bits, else
    // 16777217 is used. An .exe ending is cut in either case.
    const struct { const char* ini; int32_t id; const char16_t* exe; } cases[] = {
        {nullptr, 16777217, u"wendrel"},
        {"[Hall]\r\nID=0\r\nName=\r\n", 16777217, u"wendrel"},
        {"[Hall]\r\nID=-5\r\n", 16777217, u"wendrel"},
        {"[Hall]\r\nID=abc\r\nName=wendrel.exe\r\n", 16777217, u"wendrel"},
        {"[hall]\r\nid=42abc\r\nname=Other.EXE\r\n", 42, u"Other"},
        {"[Hall]\r\nID=99999999999\r\n", 16777217, u"wendrel"},
        {"[Hall]\r\nID=7\r\nName=../evil\r\n", 7, u"wendrel"},
    };
    for (const auto& c : cases) {
        // Otherwise the case without an ini would read the previous one's file.
        std::filesystem::remove(dir / "HALL.INI");
        if (c.ini) qxtest::WriteFile(dir / "HALL.INI", c.ini);  // found without regard to case
        Mod_Main::ReadHallIni();
        EXPECT_EQ(Mod_Main::HallID, c.id) << (c.ini ? c.ini : "none");
        EXPECT_EQ(Mod_Main::GameID, c.id);
        EXPECT_EQ(Mod_Main::GameExe, c.exe) << (c.ini ? c.ini : "none");
        EXPECT_EQ(Mod_Main::GameDir, u"/");
        EXPECT_TRUE(Mod_Main::IsHallMode(Mod_Main::GameID));
    }
    EXPECT_EQ(Mod_Main::AppMutexName(16777217), u"Global\\QuarnGame_app_16777217");

    // Installed: program and ver.ini both there.
    EXPECT_FALSE(Mod_Main::IsTargetInstalled(9, u"/games/tolmar/", u"tolmar"));
    // The capital T differs from the name asked for, so the check that succeeds below also shows
    // that case is ignored.
    qxtest::WriteFile(dir / "games/tolmar/Tolmar", "x");
    EXPECT_FALSE(Mod_Main::IsTargetInstalled(9, u"/games/tolmar/", u"tolmar"));
    qxtest::WriteFile(dir / "games/tolmar/ver.ini", "[ver]\r\nver=1.0.0.1\r\n");
    EXPECT_TRUE(Mod_Main::IsTargetInstalled(9, u"/games/tolmar/", u"tolmar"));

    // Only the game info and version paths carry the id. None starts with a slash, since
    // BuildGetRequest puts one in front.
    Mod_Update::MakeServerPaths(9);
    Mod_Update::MakeVersionXmlPath(9, u"1.0.0.1");
    EXPECT_EQ(Mod_Update::GameInfoPath, u"quarn_manage/xml/publish/9/gameinfo.xml");
    EXPECT_EQ(Mod_Update::VersionXmlPath, u"quarn_manage/xml/publish/9/1.0.0.1.xml");
    EXPECT_EQ(Mod_Update::NewInfoPath, u"quarn_manage/xml/publish/newinfo.xml");
    EXPECT_EQ(Mod_Update::ServerXmlPath, u"quarn_manage/xml/publish/room_info.xml");
}
