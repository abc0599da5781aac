/*
 * Checks the installer from the outside: a package is built from Contents, installed over the
 * fixture's old installation, and judged by the result code, the version string and the files on
 * disk. Successful runs are compared file by file, refused ones by a snapshot taken before the
 * run, which has to match afterwards. The fixed offsets and lengths tie the builder's package
 * layout to what the installer reads. The last test calls the path and string helpers directly,
 * without a package.
 */
#include "launcher/QrxCodec.h"
#include "launcher/installer/InstallerFixture.h"

#include <sys/stat.h>

#include <filesystem>

using qxtest::InstallerTest;
using qxtest::ReadFile;

TEST_F(InstallerTest, PackageFromTheBuilderInstallsWhole) {
    std::vector<int> progress;
    // The hook holds a reference to progress, which lives only as long as this test; the next
    // SetUp removes the hook.
    Mod_AutoRelease::SetProgressHook([&progress](int32_t id, int32_t percent) {
        EXPECT_EQ(id, 16777217);
        progress.push_back(percent);
    });
    std::u16string version = u"1.0.0.1";
    EXPECT_EQ(Install(Package(FullContents()), version), Mod_AutoRelease::kInstalledWithLauncher);
    EXPECT_EQ(version, u"1.0.0.2");
    // One call for each of the six files, with the share done rounded to the nearest percent: 1 of
    // 6 is 16.7 and gives 17, 2 of 6 is 33.3 and gives 33.
    EXPECT_EQ(progress, (std::vector<int>{17, 33, 50, 67, 83, 100}));

    EXPECT_EQ(*ReadFile(root + "/a.dat"), "new a");
    EXPECT_EQ(*ReadFile(root + "/data/b.bin"), qxtest::Elf(5000));  // expanded
    // The compressed member passes through a name ending in .xxx; nothing may stay under that name
    // once it is expanded.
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
    // Both files are new, so their modes come from the installer: b.bin begins with the ELF mark
    // that Elf writes, empty.txt has no bytes at all. ASSERT is used because st would hold nothing
    // of use after a failed stat.
    ASSERT_EQ(::stat((root + "/data/b.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((root + "/data/deep/empty.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // Plays the next start of the launcher, which is when launch.old goes.
    Mod_Main::DeleteOldFiles();
    EXPECT_FALSE(ReadFile(root + "/launch.old").has_value());
}

TEST_F(InstallerTest, MemberSlotsOfTheBuilder) {
    // Lengths 0, 1, 1023, 1024, 1025: slots of 1024, 1024, 1024, 2048, 2048 bytes.
    patchpack::Contents s;
    // A slot is the length divided by 1024, rounded down, plus one, times 1024. A length that is
    // an exact multiple therefore gets a further 1024 bytes: 1024 takes 2048, and both 1048576 and
    // 1048577 take 1049600.
    const size_t lengths[] = {0, 1, 1023, 1024, 1025, 1048576, 1048577};
    for (size_t i = 0; i < std::size(lengths); ++i) {
        s.files.push_back({"m" + std::to_string(i), std::string(lengths[i], static_cast<char>('A' + i)), false});
    }
    const std::string bytes = patchpack::Build(s);
    size_t at = 409600;
    // Where the first six members begin, each the sum of the slots before it: 409600 + 1024 =
    // 410624, and after the 1024-byte member 412672 + 2048 = 414720.
    const size_t starts[] = {409600, 410624, 411648, 412672, 414720, 416768};
    for (size_t i = 0; i < std::size(starts); ++i) EXPECT_EQ(at + (starts[i] - 409600), starts[i]);
    // The first member is empty and has no letter to look for, so the checks begin with the
    // second, "B".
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
    // Reads back whole files, so a slot's padding that was installed along with a member would
    // show as a wrong length.
    for (size_t i = 0; i < std::size(lengths); ++i) {
        EXPECT_EQ(*ReadFile(root + "/m" + std::to_string(i)), std::string(lengths[i], static_cast<char>('A' + i))) << i;
    }
}

TEST_F(InstallerTest, VersionFolderAndLauncherEntries) {
    // The version folders have to exist beforehand, as a table that names a missing one is
    // refused. Their old version differs from the new ones, so an unwritten ver.ini is noticed.
    qxtest::WriteFile(root + "/game/ver.ini", "[ver]\r\nver=0.0.0.1\r\n");
    qxtest::WriteFile(root + "/games/tolmar/ver.ini", "[ver]\r\nver=0.0.0.1\r\n");
    // A path in the table names the folder of ver.ini, with or without slashes around it; an empty
    // path falls back to defaultFolder. The result is 1 when the table replaces the launcher in
    // the installation's top folder, otherwise 0.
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
        // The folder has to come from the table, because a member whose target folder is missing
        // is refused.
        if (std::string(c.entry).starts_with("sub/")) s.folders = {"sub"};
        std::u16string version;
        EXPECT_EQ(Install(Package(s), version, c.defaultFolder), c.result) << c.path << " " << c.entry;
        EXPECT_EQ(*ReadFile(root + "/" + c.verIni), "[ver]\r\nver=" + s.version + "\r\n") << c.path;
        // A replaced launcher leaves launch.old behind; this clears it before the next case.
        Mod_Main::DeleteOldFiles();
    }
}

TEST_F(InstallerTest, RefusedTablesLeaveTheInstallationAsItWas) {
    // One snapshot serves all cases, since each of them has to leave the tree exactly like this.
    const auto before = Tree();
    // Starts from the full, valid contents and changes one thing, so the refusal can be put down
    // to that change. The valid entries also give the installer work that would show in the tree
    // if it began too early.
    auto with = [](auto change) {
        patchpack::Contents s = FullContents();
        change(s);
        return s;
    };
    // The cases expect -7 for a path that leaves the installation or a numbered entry that is
    // missing, -1 for a table or package that does not fit together or does not fit the disk, and
    // -2 for a member that cannot be expanded. Among the lengths, 4294967301 is 2^32 + 5 and would
    // pass as 5 if cut to 32 bits; 1024 claims a slot of 2048 bytes where 5 claims 1024.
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
             // The raw lines take the place of the usual "kill" list: they announce two entries
             // but give just number 1, so the search for number 2 comes up empty.
             s.kills.clear();
             s.extra = {{"kill", {"num", "2"}}, {"kill", {"1", "*.log"}}};
         }), -7},
        {"child folder first", with([](auto& s) { s.folders = {"data\\deep", "data"}; }), -1},
        {"file over a folder", with([](auto& s) { s.files.push_back({"Sub", "x", false}); }), -1},
        {"file and folder of one name", with([](auto& s) { s.files.push_back({"data", "x", false}); }), -1},
        // A file that names a folder by its text, or the table's folder in another case. Compressed
        // over a folder the table creates, it reached the swaps and left an installation half new
        // that no start could finish.
        {"file ending in a separator", with([](auto& s) { s.files.push_back({"notes\\", "x", false}); }), -1},
        {"compressed file ending in a separator, a new folder",
         with([](auto& s) { s.files.push_back({"data\\", "x", true}); }), -1},
        {"file ending in a . step", with([](auto& s) { s.files.push_back({"notes/.", "x", false}); }), -1},
        {"file and folder of one name in another case",
         with([](auto& s) { s.files.push_back({"DATA", "x", false}); }), -1},
        {"version folder missing", with([](auto& s) { s.path = "nowhere"; }), -1},
        {"target folder missing", with([](auto& s) { s.files.push_back({"nowhere/x.dat", "x", false}); }), -1},
        {"member bytes broken", with([](auto& s) { s.files.push_back({"z.bin", "not a qrx stream", false}); s.files.back().target = "z.bin.xxx"; }), -2},
        {"negative length", with([](auto& s) {
             // With the files cleared, the raw lines are the whole file list: one entry, x.dat,
             // with the length -5.
             s.files.clear();
             s.extra = {{"file", {"num", "1"}}, {"file", {"1", "x.dat"}}, {"filelong", {"1", "-5"}}};
         }), -1},
        // Every number of the table is whole, and they add up to the package's size.
        {"no filelong section", with([](auto& s) { s.faults.noFilelong = true; }), -1},
        {"length 3abc", with([](auto& s) { s.faults.lengths[1] = "3abc"; }), -1},
        {"length +5", with([](auto& s) { s.faults.lengths[1] = "+5"; }), -1},
        {"length beyond 32 bits", with([](auto& s) { s.faults.lengths[1] = "4294967301"; }), -1},
        {"length too long", with([](auto& s) { s.faults.lengths[1] = "1024"; }), -1},  // the slots do not add up
        {"file num=abc", with([](auto& s) { s.faults.counts["file"] = "abc"; }), -1},
        {"file num=-1", with([](auto& s) { s.faults.counts["file"] = "-1"; }), -1},
        {"kill num=2x", with([](auto& s) { s.faults.counts["kill"] = "2x"; }), -1},
        {"file num=abc alone", [] {
             // Nothing but the bad count is in this table. Read as 0, "abc" would make it a valid
             // table without files, so no other check could refuse it.
             patchpack::Contents s;
             s.version = "1.0.0.2";
             s.faults.counts["file"] = "abc";
             return s;
         }(), -1},
        {"table cut 40 bytes in", with([](auto& s) { s.faults.cutTo = 307200 + 40; }), -1},
        {"table region without its zero byte", with([](auto& s) { s.faults.tableFill = 'x'; }), -1},
        {"200000-byte package", with([](auto& s) { s.faults.cutTo = 200000; }), -1},
        // A member may not replace the installer's own files.
        {"member over tmpb.ini", with([](auto& s) { s.files.push_back({"tmpb.ini", "x", false}); }), -1},
        {"member over the journal", with([](auto& s) { s.files.push_back({"install-16777217.journal", "x", false}); }), -1},
        // The body of a compressed member is its length minus the head's own size.
        {"QRX head size 13", with([](auto& s) { s.faults.qrxHeadSize = 13; }), -2},
    };
    for (const auto& c : cases) {
        // Set anew for each case, to show that a refused package leaves the caller's version
        // alone.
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
    // Bytes after the last member's slot: the lengths do not add up to the package's size.
    qxtest::WriteFile(dir / "long.pkg", patchpack::Build(FullContents()) + std::string(1024, '\0'));
    // The extra 1024 bytes are one whole slot, so the size still looks well aligned; the sum of
    // the lengths is what gives them away.
    EXPECT_EQ(Install(dir / "long.pkg", version), -1);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(Install(dir / "missing.pkg", version), -1);
    EXPECT_EQ(Tree(), before);
}

TEST_F(InstallerTest, AMemberOverThePackageItselfIsRefused) {
    std::filesystem::create_directories(root + "/patch");
    patchpack::Contents s = FullContents();
    // This target is the package's own path, so installing it would replace the file its bytes are
    // read from.
    s.files.push_back({"patch\\pkg.bin", "x", false});
    const std::string package = root + "/patch/pkg.bin";
    ASSERT_TRUE(patchpack::Write(s, package));
    // Taken after the package is written, because here the package lies inside root and is part of
    // the tree.
    const auto before = Tree();
    std::u16string version = u"1.0.0.1";
    EXPECT_EQ(Install(package, version), -1);
    EXPECT_EQ(version, u"1.0.0.1");
    EXPECT_EQ(Tree(), before);
    // The same member compressed, and by another letter case.
    s.files.back() = {"PATCH/Pkg.bin", std::string(200, 'p'), true};
    ASSERT_TRUE(patchpack::Write(s, package));
    // The package was written again with other contents, so the first snapshot no longer applies.
    const auto before2 = Tree();
    EXPECT_EQ(Install(package, version), -1);
    EXPECT_EQ(Tree(), before2);
}

TEST_F(InstallerTest, KillEntriesSpareTheLauncherItsLibrariesThePackageAndTheNewFiles) {
    // Each file holds its own name, which makes the later comparison tell both a deleted and an
    // exchanged file.
    for (const char* f : Mod_AutoRelease::kLauncherFiles) qxtest::WriteFile(root + "/" + f, f);
    qxtest::WriteFile(root + "/Hall.ini", "hall");
    qxtest::WriteFile(root + "/patch/other.bin", "other");
    patchpack::Contents s;
    s.version = "1.0.0.2";
    s.files = {{"a.dat", "new a", false}, {"patch/b.dat", std::string(300, 'b'), true}};
    // The first pattern covers the top folder, the second the folder of the package, and the third
    // names a file in another letter case. Together they match files that have to stay as well as
    // files that have to go.
    s.kills = {"*", "patch\\*", "LIBDORV.SO"};
    const std::string package = root + "/patch/pkg.bin";
    ASSERT_TRUE(patchpack::Write(s, package));
    const std::string packageBytes = *ReadFile(package);
    std::u16string version;
    // No launcher among the members, hence the plain result.
    EXPECT_EQ(Install(package, version), Mod_AutoRelease::kInstalled);
    EXPECT_EQ(version, u"1.0.0.2");
    for (const char* f : Mod_AutoRelease::kLauncherFiles) EXPECT_EQ(ReadFile(root + "/" + f), f) << f;
    EXPECT_EQ(ReadFile(root + "/a.dat"), "new a");  // replaced, then spared
    EXPECT_EQ(ReadFile(root + "/patch/b.dat"), std::string(300, 'b'));
    EXPECT_EQ(ReadFile(package), packageBytes);
    // The rest as listed.
    EXPECT_FALSE(ReadFile(root + "/Hall.ini").has_value());
    EXPECT_FALSE(ReadFile(root + "/junk.log").has_value());
    EXPECT_FALSE(ReadFile(root + "/patch/other.bin").has_value());
    EXPECT_EQ(ReadFile(root + "/Sub/keep.txt"), "keep");  // only files of the folder named
    EXPECT_EQ(ReadFile(root + "/ver.ini"), "[ver]\r\nver=1.0.0.2\r\n");  // killed, then written
}

TEST_F(InstallerTest, SymbolicLinksOutOfTheInstallationAreNotFollowed) {
    // "data" in the installation is a link to a folder outside it; "link.txt" a link to a file
    // outside it.
    const std::string outside = dir / "outside";
    qxtest::WriteFile(outside + "/x.txt", "outside x");
    qxtest::WriteFile(outside + "/y.txt", "outside y");
    std::filesystem::create_directory_symlink(outside, root + "/data");
    std::filesystem::create_symlink(outside + "/y.txt", root + "/link.txt");
    std::filesystem::create_symlink(outside + "/x.txt", root + "/link2.txt");
    // Two snapshots are needed: one shows writes that went through the link, the other changes
    // inside the installation.
    const auto outsideBefore = qxtest::Snapshot(outside);
    const auto before = Tree();
    auto with = [](auto change) {
        patchpack::Contents s;
        s.version = "1.0.0.2";
        // A valid member goes along in each table, so an installer that began before checking the
        // links would show up as a changed a.dat.
        s.files = {{"a.dat", "new a", false}};
        change(s);
        return s;
    };
    // Each table reaches the outside folder through "data", by a member, a folder, a "kill" entry
    // or the version path, and has to be refused as a whole.
    const struct { const char* name; patchpack::Contents contents; } cases[] = {
        {"member through the link", with([](auto& s) { s.files.push_back({"data\\x.txt", "new x", false}); })},
        {"member through the link, other case", with([](auto& s) { s.files.push_back({"DATA/x.txt", "new x", false}); })},
        {"new member through the link", with([](auto& s) { s.files.push_back({"data/z.txt", "z", false}); })},
        {"compressed member through the link", with([](auto& s) { s.files.push_back({"data/x.txt", std::string(200, 'x'), true}); })},
        {"folder through the link", with([](auto& s) { s.folders = {"data\\new"}; })},
        {"folder that is the link", with([](auto& s) { s.folders = {"data"}; })},
        {"kill through the link", with([](auto& s) { s.kills = {"data\\*"}; })},
        {"version folder through the link", with([](auto& s) { s.path = "data"; })},
    };
    for (const auto& c : cases) {
        std::u16string version = u"1.0.0.1";
        EXPECT_EQ(Install(Package(c.contents), version), Mod_AutoRelease::kTableRefused) << c.name;
        EXPECT_EQ(version, u"1.0.0.1") << c.name;
        EXPECT_EQ(Tree(), before) << c.name;
        EXPECT_EQ(qxtest::Snapshot(outside), outsideBefore) << c.name;
    }
    // A link as the last part is replaced itself (or deleted itself); what it pointed at stays.
    std::u16string version;
    // link.txt is both a member and matched by "*.txt", and stays because it is new; link2.txt is
    // matched only by the pattern and goes.
    EXPECT_EQ(Install(Package(with([](auto& s) {
                  s.files.push_back({"link.txt", "new link", false});
                  s.kills = {"*.txt"};
              })),
                      version),
              Mod_AutoRelease::kInstalled);
    // Writing through the link would give the right text too, so the link itself has to be gone;
    // the last snapshot shows that y.txt was not written.
    EXPECT_FALSE(std::filesystem::is_symlink(root + "/link.txt"));
    EXPECT_EQ(ReadFile(root + "/link.txt"), "new link");
    EXPECT_FALSE(std::filesystem::is_symlink(root + "/link2.txt"));  // the "kill" entry
    EXPECT_EQ(ReadFile(root + "/a.dat"), "new a");
    EXPECT_EQ(qxtest::Snapshot(outside), outsideBefore);
}

TEST_F(InstallerTest, ConfinedPaths) {
    // Both separators end a step, and empty and "." steps are dropped: "./a//b/" leaves a and b,
    // so "a/b". A ".." step, a leading separator, a drive or an empty result is refused, while
    // dots inside a name, as in "a..b", are fine.
    const struct { const char16_t* entry; const char* path; } cases[] = {
        {u"a.dat", "a.dat"}, {u"a\\b\\c.dat", "a/b/c.dat"}, {u"./a//b/", "a/b"}, {u"a..b/c..", "a..b/c.."},
        {u"..", nullptr}, {u"a/../b", nullptr}, {u"/a", nullptr}, {u"\\a", nullptr}, {u"c:a", nullptr},
        {u"", nullptr}, {u"./", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = Mod_AutoRelease::ConfinedPath(c.entry);
        if (c.path) {
            // ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(got.has_value()) << c.path;
            EXPECT_EQ(*got, c.path);
        } else {
            EXPECT_FALSE(got.has_value());
        }
    }
    // The length 9 keeps the zero character in the string, which would otherwise end there. The
    // part after it is dropped, and so are the spaces around "abc".
    EXPECT_EQ(Mod_AutoRelease::RemoveNull(std::u16string(u" abc \0def", 9)), u"abc");
}
