/*
 * Checks the INI file calls modelled on the Windows profile functions: reading strings and
 * integers, writing, deleting and listing. Most tests write exact bytes to a file, make one call
 * and compare the value or the whole file afterwards, since edits must leave the other lines, the
 * line endings and the file mode alone. Text in the files is GBK, so names and cuts have to
 * respect double-byte characters.
 */
#include "platform/system/Profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/text/TextCodec.h"

using namespace platform::sys;
using platform::text::Utf8ToGbk;
using qxtest::ReadFile;
using qxtest::TempDir;
using qxtest::WriteFile;

namespace {

// Literals here are UTF-8, while the profile files hold GBK bytes.
std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

class ProfileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Built from `dir`, which therefore has to be declared first.
    std::string file = dir / "setting.ini";
};

TEST_F(ProfileTest, ReadsValuesTrimmedAndCaseInsensitive) {
    // The last two section names are double-byte characters whose second byte is plain ASCII: 0x41
    // is 'A' and 0x5D is ']'. Parsing byte by byte would fold the first to 0x81 0x61 and end the
    // second name one byte early.
    WriteFile(file, "; servers\r\n"
                    "[Server]\r\n"
                    "num = 3 \r\n"
                    "IP1=\t 10.0.0.1\t\r\n"
                    "quoted=\"  a b  \"\r\n"
                    "single='x'\r\n"
                    "empty=\r\n"
                    "not an entry\r\n"
                    "[" + Gbk("音效") + "]\r\n"
                    "state=1\r\n"
                    "[\x81\x41]\r\n"
                    "k=upper trail byte\r\n"
                    "[\x81\x5D]\r\n"
                    "k=bracket trail byte\r\n");
    struct Case {
        std::string section, key, def;
        size_t size;
        std::string want;
    };
    const Case cases[] = {
        {"Server", "num", "-", 2048, "3"},
        {"SERVER", "ip1", "-", 2048, "10.0.0.1"},
        {" server ", " Num ", "-", 2048, "3"},
        {"server", "quoted", "-", 2048, "  a b  "},
        {"server", "single", "-", 2048, "x"},
        {"server", "empty", "-", 2048, ""},
        {"server", "not an entry", "dflt", 2048, "dflt"},
        {"server", "missing", "dflt", 2048, "dflt"},
        {"nosuch", "num", "dflt", 2048, "dflt"},
        {Gbk("音效"), "STATE", "-", 2048, "1"},
        // The same lead byte with a lower-case trail byte is another character.
        {"\x81\x61", "k", "none", 2048, "none"},
        {"\x81\x41", "K", "none", 2048, "upper trail byte"},
        {"\x81\x5D", "k", "none", 2048, "bracket trail byte"},
        {"server", "ip1", "-", 3, "10"},
        {"server", "missing", "default", 4, "def"},
        {"server", "ip1", "-", 1, ""},
        {"server", "ip1", "-", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, c.size, file), c.want)
            << "[" << c.section << "] " << c.key << " size " << c.size;
    }
}

TEST_F(ProfileTest, LongValuesAreCutToTheBuffer) {
    const std::string ascii(3000, 'x');
    ASSERT_TRUE(WritePrivateProfileString("s", "long", ascii, file));
    // A buffer of 2048 holds 2047 characters and the closing zero.
    EXPECT_EQ(GetPrivateProfileString("s", "long", "", 2048, file), std::string(2047, 'x'));

    // 1500 double-byte characters: the cut keeps whole characters only.
    std::string wide;
    for (int i = 0; i < 1500; ++i) wide += Gbk("啊");
    ASSERT_TRUE(WritePrivateProfileString("s", "wide", wide, file));
    // Each character takes two bytes, so 2047 bytes would split the 1024th. The cut falls back to
    // 2046 bytes, which is 1023 whole characters.
    EXPECT_EQ(GetPrivateProfileString("s", "wide", "", 2048, file), wide.substr(0, 2046));
}

TEST_F(ProfileTest, IntegersReadLikeTheProfileCall) {
    WriteFile(file, "[n]\nplain=42\nneg=-7\nlead=12abc\nword=abc\nempty=\n");
    // Leading digits count, so 12abc reads as 12, and a word without any reads as 0. An empty
    // value differs from a word: it gives the default, 99, just as a missing key does.
    const struct {
        const char* key;
        int want;
    } cases[] = {{"plain", 42}, {"neg", -7}, {"lead", 12}, {"word", 0}, {"empty", 99},
                 {"missing", 99}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileInt("n", c.key, 99, file), c.want) << c.key;
    }
    EXPECT_EQ(GetPrivateProfileInt("n", "plain", 99, dir / "missing.ini"), 99);
}

// Selects the call a table case makes. Cases that delete leave the fields they do not need empty.
enum class Op { Write, DeleteKey, DeleteSection };

TEST_F(ProfileTest, EditsKeepTheRestOfTheFile) {
    struct Case {
        const char* name;
        std::string before;
        Op op;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // A replaced line keeps the file's spelling of the key but loses the blanks around '='. A new
    // key goes after the section's last entry, before the blank line that parts it from the next
    // section, and takes the file's own line ending. A last line without an ending gets one before
    // a new section follows. Deleting something that is not there succeeds and changes nothing.
    const Case cases[] = {
        {"replace in place, CRLF, comments kept", "; c\r\n[Sec]\r\nKey = old\r\nother=1\r\n",
         Op::Write, "sec", "KEY", "new", "; c\r\n[Sec]\r\nKey=new\r\nother=1\r\n"},
        {"new key after the last entry, LF", "[a]\nx=1\n\n[b]\ny=2\n", Op::Write, "A", "z", "3",
         "[a]\nx=1\nz=3\n\n[b]\ny=2\n"},
        {"new key in an empty section", "[a]\n[b]\ny=2\n", Op::Write, "a", "k", "v",
         "[a]\nk=v\n[b]\ny=2\n"},
        {"new section after a last line without ending", "[a]\nx=1", Op::Write, "b", "y", "2",
         "[a]\nx=1\n[b]\ny=2\n"},
        {"unknown lines kept", "garbage\n[a]\nnot an entry\nx=1\n", Op::Write, "a", "x", "2",
         "garbage\n[a]\nnot an entry\nx=2\n"},
        {"same value writes nothing new", "[a]\r\nx=1\r\n", Op::Write, "a", "x", "1",
         "[a]\r\nx=1\r\n"},
        {"delete key", "[a]\r\nx=1\r\ny=2\r\n", Op::DeleteKey, "a", "X", "", "[a]\r\ny=2\r\n"},
        {"delete last key keeps the section", "[a]\nx=1\n[b]\n", Op::DeleteKey, "a", "x", "",
         "[a]\n[b]\n"},
        {"delete missing key", "[a]\nx=1\n", Op::DeleteKey, "a", "nope", "", "[a]\nx=1\n"},
        {"delete section, every copy of it", "[a]\nx=1\n[b]\ny=2\n[A]\nz=3\n",
         Op::DeleteSection, "a", "", "", "[b]\ny=2\n"},
        {"delete missing section", "[a]\nx=1\n", Op::DeleteSection, "zz", "", "", "[a]\nx=1\n"},
    };
    for (const Case& c : cases) {
        WriteFile(file, c.before);
        bool ok = false;
        switch (c.op) {
            case Op::Write: ok = WritePrivateProfileString(c.section, c.key, c.value, file); break;
            case Op::DeleteKey: ok = DeletePrivateProfileKey(c.section, c.key, file); break;
            case Op::DeleteSection: ok = DeletePrivateProfileSection(c.section, file); break;
        }
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(ReadFile(file).value_or("<none>"), c.after) << c.name;
    }
}

TEST_F(ProfileTest, WriteCreatesFileAndRoundTrips) {
    ASSERT_TRUE(WritePrivateProfileString("ver", "ver", "  1.2.3.4  ", file));
    // The blanks are written as given and only trimmed on reading, so the outer ones do not
    // survive the round trip. A new file gets CRLF endings.
    EXPECT_EQ(ReadFile(file).value_or(""), "[ver]\r\nver=  1.2.3.4  \r\n");
    EXPECT_EQ(GetPrivateProfileString("ver", "ver", "", 2048, file), "1.2.3.4");

    // Another file of the same folder, reached by another case and backslashes.
    WriteFile(dir / "Hall.ini", "[Hall]\r\nName=wendrel\r\n");
    // The path must be resolved to Hall.ini for writing as well as reading; otherwise the write
    // would create a second file beside it, which the exists check below rules out.
    const std::string other = dir.Path() + "\\hall.INI";
    EXPECT_EQ(GetPrivateProfileString("hall", "name", "", 2048, other), "wendrel");
    ASSERT_TRUE(WritePrivateProfileString("hall", "id", "7", other));
    EXPECT_EQ(ReadFile(dir / "Hall.ini").value_or(""), "[Hall]\r\nName=wendrel\r\nid=7\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "hall.INI"));

    // A new file lands in the existing folder of another case.
    std::filesystem::create_directory(dir / "ini");
    // Only the folder exists, so INI resolves to `ini` while the new file keeps the name it was
    // asked for.
    const std::string setting = dir.Path() + "\\INI\\GameSetting.ini";
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", setting));
    EXPECT_EQ(ReadFile(dir / "ini/GameSetting.ini").value_or(""), "[s]\r\nk=v\r\n");
}

TEST_F(ProfileTest, ChangesOnDiskAreSeenAtOnce) {
    WriteFile(file, "[a]\nx=1\n");
    EXPECT_EQ(GetPrivateProfileString("a", "x", "", 64, file), "1");
    // A cache that trusted size and modification time could still answer 1 here, so the content
    // has to be read again.
    WriteFile(file, "[a]\nx=2\n");  // same size, same moment
    EXPECT_EQ(GetPrivateProfileString("a", "x", "", 64, file), "2");
    ASSERT_TRUE(WritePrivateProfileString("a", "x", "3", file));
    EXPECT_EQ(GetPrivateProfileString("a", "x", "", 64, file), "3");
    std::filesystem::remove(file);
    EXPECT_EQ(GetPrivateProfileString("a", "x", "gone", 64, file), "gone");
}

TEST_F(ProfileTest, MissingFileIsNeverCreatedByReadsOrDeletes) {
    const std::string missing = dir / "userinfo.ini";
    EXPECT_EQ(GetPrivateProfileString("user", "num", "", 2048, missing), "");
    EXPECT_TRUE(GetPrivateProfileKeys("user", missing).empty());
    EXPECT_TRUE(GetPrivateProfileSections(missing).empty());
    // There is nothing to remove, so the call counts as a success, and it must not leave an empty
    // file behind.
    EXPECT_TRUE(DeletePrivateProfileKey("user", "num", missing));
    EXPECT_TRUE(DeletePrivateProfileSection("user", missing));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ProfileTest, FailedWritesLeaveTheFileAsItWas) {
    // A write creates a missing file but not a missing folder.
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", dir / "nofolder/x.ini"));
    EXPECT_FALSE(std::filesystem::exists(dir / "nofolder"));

    const std::string content = "[a]\r\nx=1\r\n";
    WriteFile(file, content);
    // The folder stays writable, so swapping in a new file by rename would still work; the file's
    // own read-only mode has to stop all three edits.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileString("a", "x", "2", file));
    EXPECT_FALSE(DeletePrivateProfileKey("a", "x", file));
    EXPECT_FALSE(DeletePrivateProfileSection("a", file));
    EXPECT_EQ(ReadFile(file).value_or(""), content);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0444));

    // Nothing but the file itself is left in the folder.
    int entries = 0;
    // Counts what is in the folder, so a temporary file left by a failed edit would show up as a
    // second entry.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, WritesKeepTheFileMode) {
    WriteFile(file, "[a]\nx=1\n");
    // A mode that newly created files seldom get, so a file replaced without copying its mode
    // would be noticed.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(WritePrivateProfileString("a", "x", "2", file));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
}

TEST_F(ProfileTest, ListsKeysAndSectionsInFileOrder) {
    // `top` stands before the first section and `;k0` is a comment, so neither may be listed. `k2`
    // and the section b both occur twice.
    WriteFile(file, "top=0\n[b]\nk2=1\n;k0=2\nK1=3\nk2=4\n[a]\nz=1\n[B]\nk9=1\n");
    // Names are compared without case, so [B] repeats [b] and is listed once, in its first
    // spelling.
    EXPECT_EQ(GetPrivateProfileSections(file), (std::vector<std::string>{"b", "a"}));
    // Only the first copy of the section is read, so k9 from the later [B] is absent, whereas
    // deleting a section removes every copy. The repeated k2 appears once, at its first place.
    EXPECT_EQ(GetPrivateProfileKeys("B", file), (std::vector<std::string>{"k2", "K1"}));
    EXPECT_TRUE(GetPrivateProfileKeys("none", file).empty());
}

}  // namespace
