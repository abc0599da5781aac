// qx-patchpack's command line: asking for the usage, or an option where the package's name
// belongs, writes no package.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestPaths.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
    std::vector<std::string> written;  // the files in the working folder afterwards
};

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs qx-patchpack with `args` (each quoted once) in an empty folder of its own.
Outcome RunPatchPack(const std::vector<std::string>& args) {
    const fs::path dir = fs::temp_directory_path() / ("qx_patchpack_cli_" + std::to_string(::getpid()));
    const fs::path work = dir / "work";
    fs::remove_all(dir);
    fs::create_directories(work);
    std::string line = "cd '" + work.string() + "' && '" + std::string(QX_BIN_DIR) + "/qx-patchpack'";
    for (const auto& a : args) line += " '" + a + "'";
    line += " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    Outcome o;
    const int raw = std::system(line.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = Slurp(dir / "out");
    o.err = Slurp(dir / "err");
    for (const auto& e : fs::directory_iterator(work)) o.written.push_back(e.path().filename().string());
    fs::remove_all(dir);
    return o;
}

TEST(PatchPackProgram, TheUsageAskedForIsPrintedAndNothingWritten) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"out.pkg", "--ver", "1.0.0.2", "--help"}}) {
        SCOPED_TRACE(args.front());
        const Outcome o = RunPatchPack(args);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out.rfind("usage: qx-patchpack OUT", 0), 0u) << o.out;
        EXPECT_EQ(o.err, "");
        EXPECT_TRUE(o.written.empty()) << o.written.front();
    }
}

TEST(PatchPackProgram, AnOptionWhereThePackageNameBelongsWritesNothing) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--ver", "1.0.0.2"}, {"--seed"}}) {
        SCOPED_TRACE(args.empty() ? std::string("no arguments") : args.front());
        const Outcome o = RunPatchPack(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.rfind("usage: qx-patchpack OUT", 0), 0u) << o.err;
        EXPECT_TRUE(o.written.empty()) << o.written.front();
    }
    // A package named as it should be is written.
    const Outcome made = RunPatchPack({"out.pkg", "--ver", "1.0.0.2"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.written, std::vector<std::string>{"out.pkg"});
}

}  // namespace

namespace {

// What the installer would refuse, or what is no version, is refused when the package is made,
// with the cause named, and nothing is written; the same files with their folders listed make a
// package.
TEST(PatchPackProgram, AFolderNoneListsAndAVersionThatIsNoneAreRefusedNamed) {
    const std::string src = (fs::temp_directory_path() / ("qx_patchpack_src_" + std::to_string(::getpid()))).string();
    { std::ofstream(src) << "content"; }
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const Case cases[] = {
        {{"--ver", "abc"}, "--ver abc is no version"},
        {{"--ver", "1.0.0"}, "--ver 1.0.0 is no version"},
        {{"--ver", "1.0.0.256"}, "--ver 1.0.0.256 is no version"},
        {{"--ver", "1.0.0.2", "--file", src + "=data\\notice.txt"},
         "data\\notice.txt goes into the folder data, which no --folder lists"},
        {{"--folder", "data", "--file", src + "=data/sub/a.txt"}, "data/sub/a.txt goes into the folder data/sub,"},
        {{"--folder", "a\\b", "--folder", "a"}, "--folder a\\b comes before its parent folder a"},
        // What the installer's path rule refuses, before any folder is asked for.
        {{"--folder", "..", "--file", src + "=..\\..\\etc\\evil"},
         "--file target ..\\..\\etc\\evil is no path inside the installation (empty, absolute, a drive or a \"..\" "
         "step), which the installer refuses"},
        {{"--folder", "data", "--folder", "data/../.."}, "--folder data/../.. is no path inside the installation"},
        {{"--xfile", src + "=/etc/evil"}, "--xfile target /etc/evil is no path inside the installation"},
        {{"--kill", "c:\\*.ini"}, "--kill c:\\*.ini is no path inside the installation"},
        {{"--ver", "1.0.0.2", "--path", "..\\games"}, "--path ..\\games is no path inside the installation"},
        // Each entry as the installer reads it back from the package: without the blanks at its ends.
        {{"--folder", " ..", "--file", src + "= ..\\x.txt"},
         "--file target ' ..\\x.txt' (read as ..\\x.txt) is no path inside the installation"},
        {{"--folder", ".. "}, "--folder '.. ' (read as ..) is no path inside the installation"},
        {{"--folder", "newd ", "--file", src + "=newd \\x.txt"},
         "newd \\x.txt goes into the folder 'newd ', which no --folder lists (the installer reads each entry "
         "without the blanks at its ends: --folder 'newd ' lists the folder newd)"},
        // A file that names a folder: by its text (which the installer's rule reads as the folder), or
        // one a --folder lists, in any case.
        {{"--file", src + "=ini\\"},
         "--file target ini\\ names a folder (it ends in a separator), not a file, which the installer refuses"},
        {{"--folder", "data", "--xfile", src + "=data/sub/."},
         "--xfile target data/sub/. names a folder (it ends in a \".\" step), not a file"},
        {{"--folder", "data", "--folder", "data\\Sub", "--file", src + "=DATA\\sub"},
         "--file target DATA\\sub names the folder that --folder data\\Sub lists, which the installer refuses (it "
         "puts no file in a folder's place)"},
        // What the file table cannot carry as given: a line break ends the entry's line there, and a
        // character GBK cannot hold would be written as "?".
        {{"--file", src + "=a\n..\\..\\x"},
         "--file target 'a\\n..\\..\\x' has a line break, which ends the entry's line in the file table"},
        {{"--kill", "*.tmp\r"}, "--kill '*.tmp\\r' has a line break"},
        {{"--file", src + "=notice\U0001F600.txt"},
         "--file target notice\U0001F600.txt has a character that the installation's encoding (GBK) cannot hold, "
         "\U0001F600, which would be written to the file table as \"?\""},
        {{"--folder", "espa\u00f1ol"}, "--folder espa\u00f1ol has a character that the installation's encoding (GBK)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args{"out.pkg"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = RunPatchPack(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err.rfind(std::string("qx-patchpack: ") + c.said, 0), 0u) << o.err;
        EXPECT_TRUE(o.written.empty()) << o.written.front();
    }
    // A folder with a trailing separator is that folder; a version folder with a leading one is
    // the installation's.
    const Outcome made =
        RunPatchPack({"out.pkg", "--ver", "255.0.0.2", "--path", "/game/", "--folder", "Data", "--folder", "data\\sub",
                      "--folder", "data/sub/deep/", "--file", src + "=data\\sub\\notice.txt",
                      "--file", src + "=top.txt", "--file", src + "=data/sub/deep/a.txt",
                      "--file", src + "=data/\u516C\u544A caf\u00e9.txt"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.written, std::vector<std::string>{"out.pkg"});
    fs::remove(src);
}

}  // namespace

namespace {

// A large package is not made in silence: each large member's step and the writing are told on
// the standard error as they begin; a small one is made without a word.
TEST(PatchPackProgram, WhatItDoesWithALargeFileIsToldAsItBegins) {
    const std::string src = (fs::temp_directory_path() / ("qx_patchpack_big_" + std::to_string(::getpid()))).string();
    { std::ofstream(src) << std::string(9u << 20, 'x'); }
    const Outcome big =
        RunPatchPack({"out.pkg", "--ver", "1.0.0.2", "--file", src + "=big.bin", "--xfile", src + "=small.bin"});
    EXPECT_EQ(big.status, 0);
    EXPECT_EQ(big.err, "qx-patchpack: adding big.bin (9 MB)\nqx-patchpack: compressing small.bin (9 MB)\n"
                       "qx-patchpack: writing out.pkg (10 MB)\n");
    fs::resize_file(src, 1000);
    const Outcome small = RunPatchPack({"out.pkg", "--ver", "1.0.0.2", "--file", src + "=big.bin"});
    EXPECT_EQ(small.status, 0);
    EXPECT_EQ(small.err, "");
    fs::remove(src);
}

}  // namespace
