/*
 * Checks Md5 both ways it can be used: Hex in one call against known digests, and Update with
 * Finish fed in pieces against the same bytes fed whole.
 */
#include "platform/system/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Md5, Rfc1321Vectors) {
    struct Case { std::string in, digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::sys::Md5::Hex(c.in), c.digest) << c.in;

    // Fed in pieces of every size across block boundaries.
    std::string text(200, 'x');
    // The cast wraps at 256, so i = 20 gives 260 - 256 = 4. As 13 is odd, all 200 bytes differ,
    // and a lost or misplaced one changes the digest.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 13);
    // MD5 works on 64-byte blocks, so 63 and 65 fall just short of and just past a block.
    for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
        platform::sys::Md5 m;
        for (size_t i = 0; i < text.size(); i += piece) m.Update(text.substr(i, piece));
        auto d = m.Finish();
        platform::sys::Md5 whole;
        whole.Update(text);
        EXPECT_EQ(d, whole.Finish()) << piece;
    }
}


}  // namespace
