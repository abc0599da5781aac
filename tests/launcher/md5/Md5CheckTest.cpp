/*
 * Runs Mod_Md5::CheckFileMd5 in temporary launcher folders, each holding one chosen library or
 * none. Making a Folder releases the library used before and points the application path at the
 * new folder, so it has to come before the check. One test covers the comparison rules with
 * libDorv.so, the other swaps in faulty libraries, and both read the trace lines through a log
 * listener.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/Mod_Function.h"
#include "launcher/Mod_Md5.h"
#include "launcher/common/LauncherTestFiles.h"
#include "platform/text/TextCodec.h"

namespace {

// A launcher folder holding `library` (a file of the build) as the MD5 library, or none.
struct Folder {
    qxtest::TempFolder dir;
    explicit Folder(const char* library) {
        if (library) {
            std::filesystem::copy_file(std::string(QX_BIN_DIR) + "/" + library, dir / Mod_Md5::kLibraryName);
        }
        // A library kept from an earlier folder could answer in place of the one just copied.
        Mod_Md5::ReleaseLibrary();
        Mod_Function::SetAppPath(dir.Path());
        qxtest::WriteFile(dir / "abc.txt", "abc");
        qxtest::WriteFile(dir / "文件.txt", "abc");
    }
    std::u16string File(const char* name) const { return platform::text::FromUtf8(dir / name); }
};

constexpr char16_t kAbc[] = u"900150983cd24fb0d6963f7d28e17f72";
constexpr char16_t kAbcUpper[] = u"900150983CD24FB0D6963F7D28E17F72";

}  // namespace

TEST(Md5Check, TheLibraryOfTheInstallation) {
    Folder f("libDorv.so");
    std::vector<std::u16string> log;
    Mod_Function::SetLogListener([&log](const std::u16string& t) { log.push_back(t); });
    const struct { const char* file; std::u16string expected; bool match; } cases[] = {
        {"abc.txt", kAbc, true},
        {"abc.txt", kAbcUpper, true},
        {"文件.txt", kAbc, true},  // a path that is not ASCII reaches the library as GBK
        {"abc.txt", std::u16string(u" ") + kAbc, false},
        {"abc.txt", std::u16string(kAbc) + u" ", false},
        {"abc.txt", u"d41d8cd98f00b204e9800998ecf8427e", false},
        {"missing.txt", kAbc, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mod_Md5::CheckFileMd5(f.File(c.file), c.expected), c.match) << c.file;
    }
    // Emptied so that entries 0 and 1 below belong to the empty-path call alone.
    log.clear();
    EXPECT_FALSE(Mod_Md5::CheckFileMd5(u"", kAbc));  // no call, both trace lines
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], u"开始验证");
    EXPECT_TRUE(log[1].starts_with(u"验证耗时："));
    Mod_Function::SetLogListener(nullptr);
}

TEST(Md5Check, FaultyOrMissingLibraries) {
    // The short library's 20 digits are followed by 12 zero bytes, so its 32 characters differ
    // from the 20 expected. The upper-case one gives a blank and 31 digits, which match the 31
    // expected once the blank is gone and case is ignored.
    const struct { const char* library; std::u16string expected; bool match; const char16_t* logLine; } cases[] = {
        {nullptr, kAbc, false, u"缺少md5验证库 Dorv.dll"},
        {"libDorvZero.so", kAbc, false, nullptr},
        {"libDorvShort.so", u"900150983cd24fb0d696", false, nullptr},  // zero bytes are not removed
        {"libDorvUpper.so", u"900150983cd24fb0d6963f7d28e17f7", true, nullptr},  // blanks are
        {"libDorvNoFunction.so", kAbc, false, u"DV_GetFileMd5 错误号"},
    };
    for (const auto& c : cases) {
        Folder f(c.library);
        std::vector<std::u16string> log;
        Mod_Function::SetLogListener([&log](const std::u16string& t) { log.push_back(t); });
        EXPECT_EQ(Mod_Md5::CheckFileMd5(f.File("abc.txt"), c.expected), c.match) << (c.library ? c.library : "none");
        if (c.logLine) {
            bool found = false;
            for (const auto& line : log) found = found || line.starts_with(c.logLine);
            EXPECT_TRUE(found) << (c.library ? c.library : "none");
        }
        // The listener holds a reference to this pass's log, so it must go before the log does.
        Mod_Function::SetLogListener(nullptr);
    }
    Mod_Md5::ReleaseLibrary();
}
