/*
 * Checks the QRX packer both in memory, through qrx::Compress, Expand and Decoder, and file to
 * file, through Cls_Zip. Hand-written streams pin down the format, generated files must come back
 * unchanged, and damaged ones must be refused. The file tests also watch the side effects: a
 * refused expansion keeps the old output, and no ".tmp" file stays beside it.
 */
#include <gtest/gtest.h>

#include <random>

#include "launcher/Cls_Zip.h"
#include "launcher/QrxCodec.h"
#include "launcher/common/LauncherTestFiles.h"

namespace {

// Takes ints so that a case's headSize can stand in the braces without a narrowing error;
// appending byte by byte keeps the zeros that would end a C string.
std::string Hex(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// Files of several kinds: random bytes, text-like runs, long repeats, mixtures.
std::string MakeFile(std::mt19937& rng, size_t size, int kind) {
    // Kind 3 takes a random byte one time in four and otherwise repeats the byte 37 places back,
    // or the first byte while i is 40 or less. The zero fill gives i = 0 a defined byte to copy.
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
            case 0: s[i] = static_cast<char>(rng()); break;
            case 1: s[i] = "the quick brown fox "[rng() % 20]; break;
            case 2: s[i] = static_cast<char>(i / 300); break;
            default: s[i] = (rng() % 4 == 0) ? static_cast<char>(rng()) : s[i > 40 ? i - 37 : 0]; break;
        }
    }
    return s;
}

bool CompressFile(const std::string& in, const std::string& out) {
    Cls_Zip zip;
    zip.SetInputFileName(in);
    zip.SetOutputFileName(out);
    return zip.Compress();
}

bool DecompressFile(const std::string& in, const std::string& out) {
    Cls_Zip zip;
    zip.SetInputFileName(in);
    zip.SetOutputFileName(out);
    return zip.Decompress();
}

}  // namespace

TEST(Qrx, StatedStreamsExpand) {
    // After the 12 head bytes comes a flag byte whose set bits, lowest first, mark literals. 0x01
    // is one literal, then a match; the match's last byte 0x0F means 15 + 3 = 18 bytes, and 1 + 18
    // gives the stated 19. Below, 0x07 is three literals and 0x03 a match of 6, together 9.
    std::string out;
    ASSERT_TRUE(qrx::Expand(Hex({'Q', 'R', 'X', 12, 0, 0, 19, 0, 0, 0, 3, 0, 0x01, 'a', 0x00, 0x0F}), out));
    EXPECT_EQ(out, std::string(19, 'a'));  // a match of distance 1 repeating one byte
    ASSERT_TRUE(qrx::Expand(Hex({'Q', 'R', 'X', 12, 0, 0, 9, 0, 0, 0, 3, 0, 0x07, 'a', 'b', 'c', 0x00, 0x03}), out));
    EXPECT_EQ(out, "abcabcabc");  // an overlapping match from ring index 0
}

TEST(Qrx, TheBodyIsTheFileLengthMinusTheHeadsOwnSize) {
    // 19 x "a" from four body bytes; the head-size field decides how many of them are the body.
    qxtest::TempFolder dir;
    // The file has 16 bytes, so a head size of 12 leaves the 4 needed, 13 leaves 3 and cuts the
    // match in half, and 16 leaves none. 11 and 0 claim more than 4, which does no harm because
    // the stream still starts at byte 12.
    const struct { int headSize; bool expands; } cases[] = {{12, true}, {13, false}, {16, false}, {11, true}, {0, true}};
    for (const auto& c : cases) {
        const std::string file = Hex({'Q', 'R', 'X', c.headSize, 0, 0, 19, 0, 0, 0, 3, 0, 0x01, 'a', 0x00, 0x0F});
        std::string out;
        EXPECT_EQ(qrx::Expand(file, out), c.expands) << c.headSize;
        qxtest::WriteFile(dir / "m.xxx", file);
        // Written anew for each case, or the output of an earlier success would hide whether a
        // refusal left the file alone.
        qxtest::WriteFile(dir / "m", "old");
        EXPECT_EQ(DecompressFile(dir / "m.xxx", dir / "m"), c.expands) << c.headSize;
        EXPECT_EQ(*qxtest::ReadFile(dir / "m"), c.expands ? std::string(19, 'a') : "old") << c.headSize;
    }
}

TEST(Qrx, RoundTripOfFilesOf100BytesAndMore) {
    qxtest::TempFolder dir;
    // A fixed seed gives the same files on every run, so a failing size and kind can be repeated.
    std::mt19937 rng(20261213);
    const size_t sizes[] = {100, 101, 107, 4095, 4096, 4097, 40960, 40961, 123457, 300000};
    for (size_t size : sizes) {
        for (int kind = 0; kind < 4; ++kind) {
            const std::string data = MakeFile(rng, size, kind);
            qxtest::WriteFile(dir / "in.bin", data);
            ASSERT_TRUE(CompressFile(dir / "in.bin", dir / "in.qrx")) << size << "/" << kind;
            const std::string packed = *qxtest::ReadFile(dir / "in.qrx");
            // The worst case is all literals: the head, each byte itself and one flag byte per
            // group of eight. For 100 bytes that is 12 + 100 + 13 = 125.
            EXPECT_LE(packed.size(), 12 + size + (size + 7) / 8) << size << "/" << kind;
            EXPECT_EQ(packed, qrx::Compress(data));  // file and memory paths write the same stream
            ASSERT_TRUE(DecompressFile(dir / "in.qrx", dir / "out.bin"));
            EXPECT_EQ(*qxtest::ReadFile(dir / "out.bin"), data) << size << "/" << kind;
            EXPECT_FALSE(qxtest::ReadFile(dir / "out.bin.tmp").has_value());
        }
    }
    // The last group may hold 1 to 8 items: literal-only files of 100..108 bytes cover them all.
    for (size_t size = 100; size <= 108; ++size) {
        std::string data(size, '\0');
        // Steps of 7 do not repeat a byte value within 256 places, so there is nothing to match.
        // 100 bytes end in a group of 4 items, 104 in a full one and 105 in a group of 1.
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + 1);
        std::string back;
        ASSERT_TRUE(qrx::Expand(qrx::Compress(data), back));
        EXPECT_EQ(back, data);
    }
}

TEST(Qrx, CompressRefusals) {
    qxtest::TempFolder dir;
    qxtest::WriteFile(dir / "99.bin", std::string(99, 'x'));
    EXPECT_FALSE(CompressFile(dir / "99.bin", dir / "99.qrx"));
    EXPECT_FALSE(qxtest::ReadFile(dir / "99.qrx.tmp").has_value());
    EXPECT_FALSE(qxtest::ReadFile(dir / "99.qrx").has_value());

    // With 203 bytes this file is long enough; it is refused for starting with the QRX tag.
    qxtest::WriteFile(dir / "q.bin", "QRX" + std::string(200, 'y'));
    EXPECT_FALSE(CompressFile(dir / "q.bin", dir / "q.qrx"));
    EXPECT_FALSE(CompressFile(dir / "missing", dir / "m.qrx"));
    EXPECT_FALSE(CompressFile("", dir / "m.qrx"));

    // An empty output name replaces the input by the result.
    const std::string data(5000, 'z');
    qxtest::WriteFile(dir / "self.bin", data);
    Cls_Zip zip;
    zip.SetInputFileName(dir / "self.bin");
    zip.SetIsCompress(true);
    zip.BeginProcss();
    std::string back;
    ASSERT_TRUE(qrx::Expand(*qxtest::ReadFile(dir / "self.bin"), back));
    EXPECT_EQ(back, data);
}

TEST(Qrx, MalformedMembersAreRefusedAndLeaveTheOutputAlone) {
    qxtest::TempFolder dir;
    const std::string good = qrx::Compress(std::string(1000, 'k') + "tail of the file");
    // Bytes 6 to 9 hold the length, low byte first: 1016 here, so setting byte 8 to 1 asks for
    // 65536 more than the body yields. The revision in bytes 10 and 11 is signed, which is why
    // 0xFFFF passes as -1 while 4 is refused. A head size of 40 takes 28 bytes too many off the
    // body, and 28 extra bytes make up for it.
    const struct { const char* name; std::string bytes; bool ok; } cases[] = {
        {"revision 4", [&] { std::string s = good; s[10] = 4; return s; }(), false},
        {"revision 0", [&] { std::string s = good; s[10] = 0; return s; }(), true},
        {"revision -1", [&] { std::string s = good; s[10] = '\xff'; s[11] = '\xff'; return s; }(), true},
        {"wrong tag", [&] { std::string s = good; s[2] = 'Y'; return s; }(), false},
        {"lower-case tag", [&] { std::string s = good; s[0] = 'q'; return s; }(), false},
        {"cut body", good.substr(0, good.size() - 1), false},
        {"head only", good.substr(0, 12), false},
        {"short head", good.substr(0, 11), false},
        {"negative length", [&] { std::string s = good; s[9] = '\x80'; return s; }(), false},
        {"length beyond body", [&] { std::string s = good; s[8] = 1; return s; }(), false},
        // The body is the file's length minus the head size: a head of 40 leaves 28 bytes out.
        {"head size 40", [&] { std::string s = good; s[3] = 40; return s; }(), false},
        {"head size 40 and 28 more bytes", [&] { std::string s = good; s[3] = 40; return s + std::string(28, 'j'); }(), true},
        {"trailing bytes", good + "junk", true},
    };
    for (const auto& c : cases) {
        qxtest::WriteFile(dir / "m.qrx", c.bytes);
        qxtest::WriteFile(dir / "out.dat", "old content");
        EXPECT_EQ(DecompressFile(dir / "m.qrx", dir / "out.dat"), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(*qxtest::ReadFile(dir / "out.dat"), "old content") << c.name;
        }
        EXPECT_FALSE(qxtest::ReadFile(dir / "out.dat.tmp").has_value()) << c.name;
    }
}

TEST(Qrx, FeedInPiecesGivesTheSameBytes) {
    std::mt19937 rng(7);
    const std::string data = MakeFile(rng, 70000, 3);
    const std::string file = qrx::Compress(data);
    qrx::Decoder decoder(static_cast<uint32_t>(data.size()));
    std::string out;
    // Pieces of 3 bytes split groups and two-byte matches at changing places, so the decoder has
    // to carry a half-read item over to the next Feed.
    for (size_t at = qrx::kHeadSize; at < file.size(); at += 3) {
        const size_t n = std::min<size_t>(3, file.size() - at);
        decoder.Feed(reinterpret_cast<const uint8_t*>(file.data()) + at, n, out);
    }
    EXPECT_TRUE(decoder.Done());
    EXPECT_EQ(out, data);
}
