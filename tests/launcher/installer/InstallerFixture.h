// A temporary installation of the platform at version 1.0.0.1 and packages made by the builder.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "launcher/Mod_AutoRelease.h"
#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "launcher/common/LauncherTestFiles.h"
#include "platform/text/TextCodec.h"
#include "tools/patchpack/PatchPackWriter.h"

namespace qxtest {

// Gives installer tests a small old installation, a package to install over it and a snapshot to
// compare. SetUp fills root and points the launcher's global state at it; a test then passes
// Contents through Package and Install and looks at Tree. Elf makes file contents that begin like
// a program, at least 4 bytes long.
inline std::string Elf(size_t size) {
    // The literal is in two parts because a hex escape takes in all hex digits that follow, and E
    // is one.
    std::string s = "\x7f" "ELF";
    while (s.size() < size) s += static_cast<char>('a' + s.size() % 23);
    return s;
}

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.Path() + "/inst";
        WriteFile(root + "/ver.ini", "[ver]\r\nver=1.0.0.1\r\n");
        WriteFile(root + "/launch", "old launcher");
        WriteFile(root + "/a.dat", "old a");
        WriteFile(root + "/junk.log", "log");
        WriteFile(root + "/Sub/keep.txt", "keep");
        Mod_Function::SetAppPath(root);
        Mod_Main::GameID = 16777217;
        // The hooks are static and outlast a test; one that captured a local by reference would
        // dangle in the next.
        Mod_AutoRelease::SetStepHook(nullptr);
        Mod_AutoRelease::SetProgressHook(nullptr);
    }

    // A package that touches every kind of table entry.
    static patchpack::Contents FullContents() {
        patchpack::Contents s;
        s.version = "1.0.0.2";
        s.path = "\\";
        s.folders = {"data", "data\\deep"};
        s.files = {
            {"a.dat", "new a", false},
            {"data\\b.bin", Elf(5000), true},
            {"data/deep/empty.txt", "", false},
            {"sub\\kilo.bin", std::string(1024, 'k'), false},
            {"launch", Elf(300), false},
            {"data\\说明.txt", "GBK in the table, UTF-8 on the disk", true},
        };
        s.kills = {"*.log"};
        s.reggame = {"data\\x.dll"};
        s.regsys = {"y.dll"};
        return s;
    }

    std::string Package(const patchpack::Contents& contents, const std::string& name = "p.pkg") {
        // The package lies beside root, not in it, so it does not show up in Tree.
        const std::string file = dir.Path() + "/" + name;
        EXPECT_TRUE(patchpack::Write(contents, file));
        return file;
    }

    int32_t Install(const std::string& package, std::u16string& version,
                    std::u16string_view defaultFolder = u"/") {
        return Mod_AutoRelease::Init_f(platform::text::FromUtf8(package), defaultFolder, version);
    }

    std::map<std::string, std::string> Tree() const { return Snapshot(root); }

    TempFolder dir;
    std::string root;
};

}  // namespace qxtest
