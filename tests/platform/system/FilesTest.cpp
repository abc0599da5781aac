/*
 * Checks the path helpers that let Windows-style paths work on a case-sensitive file system:
 * backslashes become slashes, and each component is matched against the real folder entries
 * without regard to case. The existence checks accept the same loose spelling but tell files from
 * folders.
 */
#include "platform/system/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"

using namespace platform::sys;

namespace {

TEST(FilesTest, NormalizeSlashes) {
    EXPECT_EQ(NormalizeSlashes("a\\b\\c.ini"), "a/b/c.ini");
    EXPECT_EQ(NormalizeSlashes("\\ver.ini"), "/ver.ini");
    EXPECT_EQ(NormalizeSlashes("plain/path"), "plain/path");
    EXPECT_EQ(NormalizeSlashes(""), "");
}

TEST(FilesTest, ResolvePathMatchesEachComponentWithoutCase) {
    qxtest::TempDir dir;
    std::filesystem::create_directories(dir / "Data/UI");
    qxtest::WriteFile(dir / "Data/UI/Skin.xml", "x");
    qxtest::WriteFile(dir / "Data/ver.ini", "x");
    const std::string& base = dir.Path();
    // Matching stops being possible at the first component that does not exist, and the rest stays
    // as given, as with nothing/Here.ini. A trailing slash is kept, and `..` is passed through,
    // not collapsed, so data/../Data/UI only has its first name corrected.
    const struct {
        std::string in, want;
    } cases[] = {
        {base + "/Data/UI/Skin.xml", base + "/Data/UI/Skin.xml"},
        {base + "/data/ui/skin.XML", base + "/Data/UI/Skin.xml"},
        {base + "\\DATA\\Ui\\SKIN.xml", base + "/Data/UI/Skin.xml"},
        {base + "/DATA/VER.INI", base + "/Data/ver.ini"},
        {base + "/data/ui/", base + "/Data/UI/"},
        // Leading folders resolve; a missing file keeps the name it was asked for.
        {base + "/data/ui/New.xml", base + "/Data/UI/New.xml"},
        {base + "/nothing/Here.ini", base + "/nothing/Here.ini"},
        {base + "/data/../Data/UI", base + "/Data/../Data/UI"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolvePath(c.in), c.want) << c.in;
}

TEST(FilesTest, ExistenceOfFilesAndFolders) {
    qxtest::TempDir dir;
    std::filesystem::create_directories(dir / "Fonts");
    qxtest::WriteFile(dir / "Fonts/SimSun.ttc", "x");
    EXPECT_TRUE(FileExists(dir / "fonts/simsun.ttc"));
    // The name matches the folder Fonts, but a folder does not count as a file.
    EXPECT_FALSE(FileExists(dir / "fonts"));
    EXPECT_FALSE(FileExists(dir / "fonts/missing.ttc"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FolderExists(dir / "FONTS"));
    EXPECT_FALSE(FolderExists(dir / "fonts/simsun.ttc"));
}

}  // namespace
