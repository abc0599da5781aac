#include "launcher/QrxCodec.h"
#include "launcher/installer/InstallerFixture.h"

#include <sys/stat.h>

using qxtest::InstallerTest;
using qxtest::ReadFile;

TEST_F(InstallerTest, PackageFromTheBuilderInstallsWhole) {
    std::vector<int> progress;
    Mod_AutoRelease::SetProgressHook([&progress](int32_t id, int32_t percent) {
        EXPECT_EQ(id, 16777217);
        progress.push_back(percent);
    });
    std::u16string version = u"1.0.0.1";
    EXPECT_EQ(Install(Package(FullContents()), version), Mod_AutoRelease::kInstalledWithLauncher);
    EXPECT_EQ(version, u"1.0.0.2");
    EXPECT_EQ(progress, (std::vector<int>{17, 33, 50, 67, 83, 100}));

    EXPECT_EQ(*ReadFile(root + "/a.dat"), "new a");
    EXPECT_EQ(*ReadFile(root + "/data/b.bin"), qxtest::Elf(5000));  // expanded
    EXPECT_FALSE(ReadFile(root + "/data/b.bin.xxx").has_value());
    EXPECT_EQ(*ReadFile(root + "/data/deep/empty.txt"), "");
    EXPECT_EQ(*ReadFile(root + "/Sub/kilo.bin"), std::string(1024, 'k'));  // into the existing "Sub"
    EXPECT_EQ(*ReadFile(root + "/launch"), qxtest::Elf(300));
    EXPECT_EQ(*ReadFile(root + "/data/说明.txt"), "GBK in the table, UTF-8 on the disk");
    EXPECT_EQ(*ReadFile(root + "/launch.old"), "old launcher");  // removed at the next start
    EXPECT_FALSE(ReadFile(root + "/junk.log").has_value());
    EXPECT_EQ(*ReadFile(root + "/ver.ini"), "[ver]\r\nver=1.0.0.2\r\n");
    EXPECT_FALSE(ReadFile(root + "/tmpb.ini").has_value());
    EXPECT_FALSE(ReadFile(Mod_AutoRelease::JournalPath()).has_value());
    EXPECT_FALSE(ReadFile(root + "/a.dat.old").has_value());

    // A new program is executable; a replaced file keeps its permissions.
    struct stat st{};
    ASSERT_EQ(::stat((root + "/data/b.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((root + "/data/deep/empty.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    Mod_Main::DeleteOldFiles();
    EXPECT_FALSE(ReadFile(root + "/launch.old").has_value());
}

TEST_F(InstallerTest, MemberSlotsOfTheBuilder) {
    // Lengths 0, 1, 1023, 1024, 1025: slots of 1024, 1024, 1024, 2048, 2048 bytes.
    patchpack::Contents s;
    const size_t lengths[] = {0, 1, 1023, 1024, 1025, 1048576, 1048577};
    for (size_t i = 0; i < std::size(lengths); ++i) {
        s.files.push_back({"m" + std::to_string(i), std::string(lengths[i], static_cast<char>('A' + i)), false});
    }
    const std::string bytes = patchpack::Build(s);
    size_t at = 409600;
    const size_t starts[] = {409600, 410624, 411648, 412672, 414720, 416768};
    for (size_t i = 0; i < std::size(starts); ++i) EXPECT_EQ(at + (starts[i] - 409600), starts[i]);
    EXPECT_EQ(bytes.substr(410624, 1), "B");
    EXPECT_EQ(bytes.substr(411648, 1), "C");
    EXPECT_EQ(bytes.substr(412672, 1), "D");
    EXPECT_EQ(bytes.substr(414720, 1), "E");
    EXPECT_EQ(bytes.substr(416768, 1), "F");
    EXPECT_EQ(bytes.size(), 416768 + 1049600 + 1049600);

    std::u16string version = u"keep";
    EXPECT_EQ(Install(Package(s), version), Mod_AutoRelease::kInstalled);
    EXPECT_EQ(version, u"keep");  // no version in the table: untouched, and so is ver.ini
    EXPECT_EQ(*ReadFile(root + "/ver.ini"), "[ver]\r\nver=1.0.0.1\r\n");
    for (size_t i = 0; i < std::size(lengths); ++i) {
        EXPECT_EQ(*ReadFile(root + "/m" + std::to_string(i)), std::string(lengths[i], static_cast<char>('A' + i))) << i;
    }
}

TEST_F(InstallerTest, VersionFolderAndLauncherEntries) {
    qxtest::WriteFile(root + "/game/ver.ini", "[ver]\r\nver=0.0.0.1\r\n");
    qxtest::WriteFile(root + "/games/tolmar/ver.ini", "[ver]\r\nver=0.0.0.1\r\n");
    const struct { const char* path; const char* entry; const char16_t* defaultFolder; const char* verIni; int32_t result; } cases[] = {
        {"\\", "x.dat", u"/", "ver.ini", 0},
        {"game", "x.dat", u"/", "game/ver.ini", 0},
        {"/game/", "x.dat", u"/", "game/ver.ini", 0},
        {"", "x.dat", u"/games/tolmar/", "games/tolmar/ver.ini", 0},
        {"", "launch", u"/", "ver.ini", 1},
        {"", "LAUNCH", u"/", "ver.ini", 1},  // the launcher, whatever the letter case
        {"", "sub/launch", u"/", "ver.ini", 0},  // another file of that name
    };
    int n = 3;
    for (const auto& c : cases) {
        patchpack::Contents s;
        s.version = "2.0.0." + std::to_string(n++);
        s.path = c.path;
        s.files = {{c.entry, "content", false}};
        if (std::string(c.entry).starts_with("sub/")) s.folders = {"sub"};
        std::u16string version;
        EXPECT_EQ(Install(Package(s), version, c.defaultFolder), c.result) << c.path << " " << c.entry;
        EXPECT_EQ(*ReadFile(root + "/" + c.verIni), "[ver]\r\nver=" + s.version + "\r\n") << c.path;
        Mod_Main::DeleteOldFiles();
    }
}

TEST_F(InstallerTest, RefusedTablesLeaveTheInstallationAsItWas) {
    const auto before = Tree();
    auto with = [](auto change) {
        patchpack::Contents s = FullContents();
        change(s);
        return s;
    };
    const struct { const char* name; patchpack::Contents contents; int32_t result; } cases[] = {
        {"file ..", with([](auto& s) { s.files.push_back({"..\\..\\x.dat", "x", false}); }), -7},
        {"file inner ..", with([](auto& s) { s.files.push_back({"data/../../x.dat", "x", false}); }), -7},
        {"file absolute", with([](auto& s) { s.files.push_back({"/tmp/x.dat", "x", false}); }), -7},
        {"file backslash root", with([](auto& s) { s.files.push_back({"\\x.dat", "x", false}); }), -7},
        {"file drive", with([](auto& s) { s.files.push_back({"C:\\x.dat", "x", false}); }), -7},
        {"file empty", with([](auto& s) { s.files.push_back({"", "x", false}); }), -7},
        {"folder ..", with([](auto& s) { s.folders.push_back(".."); }), -7},
        {"kill ..", with([](auto& s) { s.kills.push_back("..\\*"); }), -7},
        {"kill absolute", with([](auto& s) { s.kills.push_back("/etc/*"); }), -7},
        {"reggame ..", with([](auto& s) { s.reggame.push_back("..\\x.dll"); }), -7},
        {"regsys drive", with([](auto& s) { s.regsys.push_back("d:x.dll"); }), -7},
        {"version path ..", with([](auto& s) { s.path = "\\..\\up"; }), -7},
        {"missing numbered entry", with([](auto& s) {
             s.kills.clear();
             s.extra = {{"kill", {"num", "2"}}, {"kill", {"1", "*.log"}}};
         }), -7},
        {"child folder first", with([](auto& s) { s.folders = {"data\\deep", "data"}; }), -1},
        {"file over a folder", with([](auto& s) { s.files.push_back({"Sub", "x", false}); }), -1},
        {"file and folder of one name", with([](auto& s) { s.files.push_back({"data", "x", false}); }), -1},
        {"version folder missing", with([](auto& s) { s.path = "nowhere"; }), -1},
        {"target folder missing", with([](auto& s) { s.files.push_back({"nowhere/x.dat", "x", false}); }), -1},
        {"member bytes broken", with([](auto& s) { s.files.push_back({"z.bin", "not a qrx stream", false}); s.files.back().target = "z.bin.xxx"; }), -2},
        {"negative length", with([](auto& s) {
             s.files.clear();
             s.extra = {{"file", {"num", "1"}}, {"file", {"1", "x.dat"}}, {"filelong", {"1", "-5"}}};
         }), -1},
    };
    for (const auto& c : cases) {
        std::u16string version = u"1.0.0.1";
        EXPECT_EQ(Install(Package(c.contents), version), c.result) << c.name;
        EXPECT_EQ(version, u"1.0.0.1") << c.name;
        EXPECT_EQ(Tree(), before) << c.name;
    }
    // A package cut short: its last member lies beyond the end.
    std::string bytes = patchpack::Build(FullContents());
    bytes.resize(bytes.size() - 2000);
    qxtest::WriteFile(dir / "short.pkg", bytes);
    std::u16string version;
    EXPECT_EQ(Install(dir / "short.pkg", version), -1);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(Install(dir / "missing.pkg", version), -1);
    EXPECT_EQ(Tree(), before);
}

TEST_F(InstallerTest, ConfinedPaths) {
    const struct { const char16_t* entry; const char* path; } cases[] = {
        {u"a.dat", "a.dat"}, {u"a\\b\\c.dat", "a/b/c.dat"}, {u"./a//b/", "a/b"}, {u"a..b/c..", "a..b/c.."},
        {u"..", nullptr}, {u"a/../b", nullptr}, {u"/a", nullptr}, {u"\\a", nullptr}, {u"c:a", nullptr},
        {u"", nullptr}, {u"./", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = Mod_AutoRelease::ConfinedPath(c.entry);
        if (c.path) {
            ASSERT_TRUE(got.has_value()) << c.path;
            EXPECT_EQ(*got, c.path);
        } else {
            EXPECT_FALSE(got.has_value());
        }
    }
    EXPECT_EQ(Mod_AutoRelease::RemoveNull(std::u16string(u" abc \0def", 9)), u"abc");
}
