/*
 * Checks reading, writing and deleting of INI entries through clsIniFile, against real files in a
 * folder made fresh for each test. The file name set on the object decides which file the next
 * call works on, so each test sets it before reading or writing entries. Results are mostly read
 * back through the same object, with a look at the raw bytes or the file system where the encoding
 * or the existence of a file matters. Missing files, sections and keys all read as an empty
 * string, and failed writes raise no error.
 */
#include "client/clsIniFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"

namespace fs = std::filesystem;

using IniFile = TempFolderTest;

TEST_F(IniFile, MissingFileReadsEmptyAndIsNotCreated) {
    clsIniFile ini;
    EXPECT_EQ(ini.INIFileName(), u"");
    ini.SetINIFileName(InstallPath("ver.ini"));
    EXPECT_EQ(ini.GetIniKey(u"ver", u"ver"), u"");
    EXPECT_FALSE(fs::exists(Path("ver.ini")));
}

TEST_F(IniFile, WriteReadAndDelete) {
    clsIniFile ini;
    ini.SetINIFileName(InstallPath("user.ini"));
    ini.WriteIniKey(u"user", u"num", u"  2  ");
    ini.WriteIniKey(u"user", u"username1", u"张三");
    ini.WriteIniKey(u"user", u"username2", u"li");
    ini.WriteIniKey(u"音效", u"state", u"1");
    ini.WriteIniKey(u"user", u"username2", u"wang");  // replaced

    struct Case { std::u16string section, key, value; };
    const Case cases[] = {
        {u"user", u"num", u"2"},            // blanks around the value are dropped
        {u"USER", u"UserName1", u"张三"},   // sections and keys ignore letter case
        {u"user", u"username2", u"wang"},
        {u"音效", u"state", u"1"},
        {u"user", u"missing", u""},
        {u"none", u"num", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.GetIniKey(c.section, c.key), c.value);
    // The file is GBK on disk.
    EXPECT_NE(ReadBytes(Path("user.ini")).find("\xD5\xC5\xC8\xFD"), std::string::npos);

    // Deleting one key must leave its neighbours in the section alone, hence the check on num.
    ini.DelIniKey(u"user", u"username1");
    EXPECT_EQ(ini.GetIniKey(u"user", u"username1"), u"");
    EXPECT_EQ(ini.GetIniKey(u"user", u"num"), u"2");

    // Removes the keys still left in the section, while the other section keeps its value.
    ini.DelIniSec(u"user");
    for (const char16_t* key : {u"num", u"username2"}) EXPECT_EQ(ini.GetIniKey(u"user", key), u"");
    EXPECT_EQ(ini.GetIniKey(u"音效", u"state"), u"1");
}

TEST_F(IniFile, LongValueIsCutToItsFirst2047Bytes) {
    clsIniFile ini;
    ini.SetINIFileName(InstallPath("long.ini"));
    std::u16string value;
    // ASCII letters take one byte each, so the byte limit can be checked as a character count: of
    // 3000 characters the first 2047 come back.
    for (int i = 0; i < 3000; ++i) value += static_cast<char16_t>(u'a' + i % 26);
    ini.WriteIniKey(u"s", u"k", value);
    EXPECT_EQ(ini.GetIniKey(u"s", u"k"), value.substr(0, 2047));
}

TEST_F(IniFile, FileNameChoosesTheFileOfEachCall) {
    fs::create_directories(Path("ini"));
    clsIniFile ini;
    ini.SetINIFileName(InstallPath("a.ini"));
    ini.WriteIniKey(u"s", u"k", u"A");
    // An installation path: backslashes, and folder letters in another case.
    ini.SetINIFileName(platform::text::FromUtf8(dir_.string()) + u"\\INI\\b.ini");
    // The key exists in a.ini only, so an empty result shows that the value was not carried over
    // from the file used before.
    EXPECT_EQ(ini.GetIniKey(u"s", u"k"), u"");
    ini.WriteIniKey(u"s", u"k", u"B");
    EXPECT_TRUE(fs::exists(Path("ini/b.ini")));
    EXPECT_EQ(ini.GetIniKey(u"s", u"k"), u"B");
    // Going back to the first name must give A again, although B was the last value written under
    // the same section and key.
    ini.SetINIFileName(InstallPath("a.ini"));
    EXPECT_EQ(ini.GetIniKey(u"s", u"k"), u"A");
}

TEST_F(IniFile, RefusedWritesReportNothing) {
    clsIniFile ini;
    // The parent folders do not exist, and the writes must not create them.
    ini.SetINIFileName(InstallPath("no/such/folder/x.ini"));
    EXPECT_NO_THROW(ini.WriteIniKey(u"s", u"k", u"v"));
    EXPECT_NO_THROW(ini.DelIniKey(u"s", u"k"));
    EXPECT_NO_THROW(ini.DelIniSec(u"s"));
    EXPECT_EQ(ini.GetIniKey(u"s", u"k"), u"");
    EXPECT_FALSE(fs::exists(Path("no")));
}
