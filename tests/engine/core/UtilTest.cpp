/*
 * Table-driven checks of the string helpers and the MD5 code. The string tests cover number
 * formatting, lenient parsing, trimming in place and path splitting. The MD5 tests first compare
 * whole strings with known digests, then use that one-call form as the yardstick for incremental
 * updates and for files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/resources/Md5Context.h"
#include "engine/core/resources/StringUtil.h"

using namespace quillon;

TEST(StringUtilTest, NumbersToText) {
    EXPECT_EQ(StringUtil::IntToString(-7), "-7");
    EXPECT_EQ(StringUtil::UIntToString(4294967295u), "4294967295");
    EXPECT_EQ(StringUtil::ULongToString(0), "0");
    EXPECT_EQ(StringUtil::UInt64ToString(18446744073709551615ull), "18446744073709551615");
    // Pads on the left with the given character up to a width of 3.
    EXPECT_EQ(StringUtil::IntToString(5, 3, '0'), "005");
}

TEST(StringUtilTest, ParseUShort) {
    struct {
        const char* text;
        uint16_t value;
    } cases[] = {{"x1", 0}, {"  42", 42}, {"", 0}, {"65535", 65535}, {"17abc", 17}, {"\t8", 8}};
    // Leading blanks and tabs are skipped and reading stops at the first non-digit, so 17abc gives
    // 17. Text without a leading number gives 0, which a caller cannot tell from a real 0.
    for (const auto& c : cases) EXPECT_EQ(StringUtil::ParseUShort(c.text), c.value) << c.text;
}

TEST(StringUtilTest, TrimKeepsLineFeed) {
    struct {
        const char* in;
        bool left, right;
        const char* out;
    } cases[] = {{" \tword\r", true, true, "word"}, {" word\n", true, true, "word\n"},
                 {" \t\r ", true, true, ""},        {"  a  ", false, true, "  a"},
                 {"  a  ", true, false, "a  "}};
    // Spaces, tabs and carriage returns are trimmed, but a line feed is not, and it also shields
    // whatever stands before it. Trim changes its argument, hence the copy.
    for (const auto& c : cases) {
        std::string s = c.in;
        StringUtil::Trim(s, c.left, c.right);
        EXPECT_EQ(s, c.out) << '[' << c.in << ']';
    }
}

TEST(StringUtilTest, SplitFilename) {
    struct {
        const char* path;
        const char* name;
        const char* folder;
    } cases[] = {{"a\\b\\c.txt", "c.txt", "a/b/"}, {"c.txt", "c.txt", ""}, {"a/b/", "", "a/b/"}, {"/x", "x", "/"}};
    // Backslashes count as separators and come out as slashes. The folder keeps its final slash,
    // so folder plus name gives the whole path again.
    for (const auto& c : cases) {
        std::string name, folder;
        StringUtil::SplitFilename(c.path, name, folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(folder, c.folder);
    }
}

TEST(Md5Test, Rfc1321Suite) {
    struct {
        std::string in;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    // The 62-character input is shorter than one 64-byte block, but its padding and length no
    // longer fit, so it runs into a second block.
    for (const auto& c : cases) EXPECT_EQ(Md5Util::StringDigest(c.in.data(), c.in.size()), c.digest) << c.in;
    // Null data gives an empty string even with a length of 3, unlike empty input, which has a
    // real digest.
    EXPECT_EQ(Md5Util::StringDigest(nullptr, 3), "");
}

TEST(Md5Test, IncrementalEqualsWholeAcrossBlockEdges) {
    std::string data(1000, '\0');
    // The values wrap at 256, and neighbouring 64-byte blocks differ, so swapped or repeated
    // blocks would change the digest.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    std::string whole = Md5Util::StringDigest(data.data(), data.size());
    // Sizes just below, at and above the 64-byte block leave different remainders in the context
    // between updates.
    for (size_t step : {1u, 55u, 56u, 63u, 64u, 65u, 333u}) {
        Md5Context ctx;
        // The last update may be shorter: with a step of 333 the sizes are 333, 333, 333 and 1.
        for (size_t i = 0; i < data.size(); i += step) ctx.Update(data.data() + i, std::min(step, data.size() - i));
        EXPECT_EQ(ctx.FinalHex(), whole) << step;
    }
}

TEST(Md5Test, FileDigest) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("qx_md5_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string empty = (dir / "empty.bin").string(), abc = (dir / "abc.txt").string(),
                big = (dir / "big.bin").string();
    std::ofstream(empty, std::ios::binary).close();
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // digest reads them.
    std::ofstream(abc, std::ios::binary) << "abc";
    std::string bigData(5000, 'q');
    std::ofstream(big, std::ios::binary) << bigData;
    EXPECT_EQ(Md5Util::FileDigest(empty), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Util::FileDigest(abc), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Util::FileDigest(big), Md5Util::StringDigest(bigData.data(), bigData.size()));
    // A file that cannot be opened gives an empty string, which sets it apart from an empty file.
    EXPECT_EQ(Md5Util::FileDigest((dir / "missing").string()), "");
    std::filesystem::remove_all(dir);
}
