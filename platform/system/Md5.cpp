/*
 * Computes a 16-byte digest incrementally. Update cuts the input into 64-byte blocks, passes full
 * ones to Block, which folds them into state_, and keeps the remainder in buffer_. Finish pads
 * through Update itself, reads the digest out of state_ and resets the object. The fill level of
 * buffer_ is not stored: it is count_ % 64, so count_ must advance with every byte fed.
 */
#include "platform/system/Md5.h"

#include <cstring>

namespace {

constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// c must stay within 1 to 31, since a shift by 32 is undefined; the kShift entries run from 4 to
// 23.
inline uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

}  // namespace

namespace platform::sys {

void Md5::Reset() {
    state_[0] = 0x67452301;
    state_[1] = 0xefcdab89;
    state_[2] = 0x98badcfe;
    state_[3] = 0x10325476;
    count_ = 0;
}

void Md5::Block(const uint8_t* p) {
    uint32_t m[16];
    // Words are assembled low byte first, whatever the machine's byte order. The top byte is
    // widened to unsigned before the shift, as it could otherwise reach the sign bit of an int.
    for (int i = 0; i < 16; ++i)
        m[i] = p[i * 4] | (p[i * 4 + 1] << 8) | (p[i * 4 + 2] << 16) | (static_cast<uint32_t>(p[i * 4 + 3]) << 24);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round visits all 16 words in another order; here i = 16, 17, 18 picks words 1,
            // 6, 11.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kT[i] + m[g], kShift[i]);
        a = t;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::Update(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t have = static_cast<size_t>(count_ % 64);
    count_ += size;
    if (have > 0) {
        // Tops up a partly filled buffer: with 60 bytes held and 10 arriving, 4 complete the block
        // and 6 are left for the code below.
        size_t take = 64 - have < size ? 64 - have : size;
        std::memcpy(buffer_ + have, p, take);
        p += take;
        size -= take;
        if (have + take < 64)
            return;
        Block(buffer_);
    }
    while (size >= 64) {
        Block(p);
        p += 64;
        size -= 64;
    }
    if (size > 0)
        std::memcpy(buffer_, p, size);
}

std::array<uint8_t, 16> Md5::Finish() {
    // Taken before padding, because the Update calls below advance count_ too.
    uint64_t bits = count_ * 8;
    uint8_t pad[72] = {0x80};
    size_t have = static_cast<size_t>(count_ % 64);
    // Leaves 8 bytes of a block for the length: 55 bytes held need 1 byte of padding, 56 need 64
    // and spill into a second block.
    size_t padLen = have < 56 ? 56 - have : 120 - have;
    Update(pad, padLen);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i)
        len[i] = static_cast<uint8_t>(bits >> (8 * i));
    Update(len, 8);
    std::array<uint8_t, 16> out;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            out[i * 4 + k] = static_cast<uint8_t>(state_[i] >> (8 * k));
    Reset();
    return out;
}

std::string Md5::Hex(std::string_view bytes) {
    Md5 m;
    m.Update(bytes);
    auto d = m.Finish();
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t b : d) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

}  // namespace platform::sys
