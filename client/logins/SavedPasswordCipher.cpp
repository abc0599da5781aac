/*
 * Enciphers and deciphers byte vectors with DES, each 8-byte block on its own under one key.
 * EncryptBytes and DecryptBytes both go through Run, which takes the key bytes from the key text,
 * builds sixteen subkeys, pads the data with zeros and passes block after block to CryptBlock. The
 * two directions differ only inside CryptBlock, where decryption undoes the rounds in reverse
 * order. A Variant sets two details of the algorithm, and both directions must use the same one to
 * be inverses. The original length is not recorded, so deciphered data still carries its padding.
 */
#include "client/logins/SavedPasswordCipher.h"

#include <array>

#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace Mod_DEs {

namespace {

// Tables of FIPS 46-3, 1-based bit positions, most significant bit first.
constexpr std::array<uint8_t, 64> kIP = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// Widens 32 bits to 48 by repeating the bits at the edges of each group of four. F replaces the
// last entry by the variant's value.
constexpr std::array<uint8_t, 48> kE = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr std::array<uint8_t, 32> kP = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Leaves out bits 8, 16, ... 64, so the lowest bit of each key byte has no influence on the
// subkeys.
constexpr std::array<uint8_t, 56> kPC1 = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::array<uint8_t, 48> kPC2 = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, a full turn of each key half.
constexpr std::array<uint8_t, 16> kShifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is stored as four rows of 16 values, addressed as row * 16 + column.
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1,  2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0,  7,
     0,  15, 7,  4,  14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3,  8,
     4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5,  0,
     15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7,  2,  13, 12, 0,  5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0,  1,  10, 6,  9,  11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,  9,  3,  2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3,  4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15,
     13, 8,  11, 5,  6,  15, 0,  3,  4,  7,  2,  12, 1,  10, 14, 9,
     10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14, 5,  2,  8,  4,
     3,  15, 0,  6,  10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9,  8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3,  0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7,  12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,
     13, 0,  11, 7,  4,  9,  1,  10, 14, 3,  5,  12, 2,  15, 8,  6,
     1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,  0,  5,  9,  2,
     6,  11, 13, 8,  1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8,  10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// The largest padded length that the 16-bit block counter serves.
constexpr size_t kMaxPaddedLength = 32760;

// ipInverse is derived from ip by InitDesTables, so the two cannot drift apart.
struct Tables {
    std::array<uint8_t, 64> ip{};
    std::array<uint8_t, 64> ipInverse{};
};

bool g_tablesReady = false;
Tables g_tables;

// Output bit i (most significant first, of `outBits`) is input bit table[i] (1-based, most
// significant first, of `inBits`).
template <size_t N>
uint64_t Permute(uint64_t in, int inBits, const std::array<uint8_t, N>& table) {
    // The result is right-aligned in its N bits. For a 64-bit input, table value 1 shifts by 63
    // and picks the top bit, while 64 shifts by 0 and picks the lowest.
    uint64_t out = 0;
    for (size_t i = 0; i < N; ++i) out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
    return out;
}

// Expects a value below 2^28. The mask drops what was shifted out at the top, which the right
// shift has already brought in below: 0x8000001 rotated by 1 gives 0x0000003.
uint32_t Rotate28(uint32_t half, int n) {
    return ((half << n) | (half >> (28 - n))) & 0x0FFFFFFFu;
}

uint32_t F(uint32_t half, uint64_t subkey, int expansionLastBit) {
    // A copy, so that the variant's last bit (a 1-based position, 1 to 32) changes this call only
    // and kE stays as it is.
    std::array<uint8_t, 48> e = kE;
    e[47] = static_cast<uint8_t>(expansionLastBit);
    const uint64_t x = Permute(half, 32, e) ^ subkey;
    uint32_t boxes = 0;
    for (int j = 0; j < 8; ++j) {
        // Takes six bits at a time from the top: the shift is 42 for the first box and 0 for the
        // eighth.
        const unsigned group = static_cast<unsigned>(x >> (42 - 6 * j)) & 0x3Fu;
        // The two outer bits give the row and the four inner ones the column. Group 101101 gives
        // row 3 and column 6, which in the first box is element 54 with the value 1.
        const unsigned row = ((group >> 4) & 2u) | (group & 1u);
        const unsigned column = (group >> 1) & 0xFu;
        boxes = (boxes << 4) | kS[j][row * 16 + column];
    }
    return static_cast<uint32_t>(Permute(boxes, 32, kP));
}

// Pads the caller's vector in place: 13 bytes become 16, while 16 and 0 stay as they are. From
// 32761 bytes on the padded length would be 32768, and the error is thrown before the data is
// touched.
void CheckedPad(std::vector<uint8_t>& data) {
    const size_t padded = (data.size() + 7) / 8 * 8;
    if (padded > kMaxPaddedLength)
        throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    data.resize(padded, 0);
}

void Run(std::vector<uint8_t>& data, const std::u16string& key, std::vector<uint8_t>& result,
         bool decrypt) {
    InitDesTables();
    uint8_t keyBytes[8];
    detail::KeyBytes(key, keyBytes);
    const detail::KeySchedule ks = detail::MakeKeySchedule(keyBytes);
    CheckedPad(data);
    // Output is collected separately and moved to result at the end, so result may be the same
    // vector as data and keeps its old content if the key conversion or the length check throws.
    std::vector<uint8_t> out(data.size());
    const detail::Variant variant;
    for (size_t i = 0; i < data.size(); i += 8) {
        uint64_t block = 0;
        // The first byte goes to the top of the block; the loop after CryptBlock takes the bytes
        // apart in the same order, starting with a shift of 56.
        for (size_t k = 0; k < 8; ++k) block = (block << 8) | data[i + k];
        block = detail::CryptBlock(block, ks, variant, decrypt);
        for (size_t k = 0; k < 8; ++k) out[i + k] = static_cast<uint8_t>(block >> (56 - 8 * k));
    }
    result = std::move(out);
}

}  // namespace

void InitDesTables() {
    if (g_tablesReady) return;
    g_tables.ip = kIP;
    // If output bit i comes from input bit p, the inverse must take output bit p from bit i. The
    // first entry of kIP is 58, so ipInverse[57] becomes 1.
    for (size_t i = 0; i < 64; ++i) g_tables.ipInverse[kIP[i] - 1] = static_cast<uint8_t>(i + 1);
    g_tablesReady = true;
}

// data is padded as a side effect, and result has that padded length, a multiple of 8.
void EncryptBytes(std::vector<uint8_t>& data, std::u16string key, std::vector<uint8_t>& result) {
    Run(data, key, result, false);
}

// The zero bytes added before enciphering come back at the end of result; a caller that needs the
// exact text has to remove them.
void DecryptBytes(std::vector<uint8_t>& data, std::u16string key, std::vector<uint8_t>& result) {
    Run(data, key, result, true);
}

namespace detail {

// The key: the first 8 GBK bytes of the key text. The callers pass the machine code, which any
// program of this computer can compute: the cipher hides a password from a casual look at the
// file, it does not protect it.
void KeyBytes(const std::u16string& key, uint8_t out[8]) {
    const std::string bytes = platform::text::ToGbk(key);
    // Counts bytes, not characters, and a Chinese character takes two in GBK. A shorter key is
    // filled up with zeros; whatever follows the eighth byte has no effect.
    for (size_t i = 0; i < 8; ++i) out[i] = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0;
}

KeySchedule MakeKeySchedule(const uint8_t key[8]) {
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i) k = (k << 8) | key[i];
    const uint64_t permuted = Permute(k, 64, kPC1);
    // The 56 selected bits are split into two halves of 28, which are rotated separately and
    // joined again for each subkey.
    uint32_t c = static_cast<uint32_t>(permuted >> 28) & 0x0FFFFFFFu;
    uint32_t d = static_cast<uint32_t>(permuted) & 0x0FFFFFFFu;
    KeySchedule ks{};
    for (int r = 0; r < 16; ++r) {
        // The rotations build on each other, so the subkeys have to be made in this order, even
        // though decryption uses them from the last to the first.
        c = Rotate28(c, kShifts[r]);
        d = Rotate28(d, kShifts[r]);
        ks.subkeys[r] = Permute((static_cast<uint64_t>(c) << 28) | d, 56, kPC2);
    }
    return ks;
}

uint64_t CryptBlock(uint64_t block, const KeySchedule& ks, const Variant& v, bool decrypt) {
    // Repeated here because this function can be called without going through Run, and g_tables is
    // all zero until the first call.
    InitDesTables();
    const uint64_t permuted = Permute(block, 64, g_tables.ip);
    uint32_t first = static_cast<uint32_t>(permuted >> 32);
    uint32_t second = static_cast<uint32_t>(permuted);
    uint32_t l, r;
    if (!decrypt) {
        l = first;
        r = second;
        for (int n = 0; n < 16; ++n) {
            // next needs the old l and r, so it is computed before either is replaced.
            const uint32_t next = l ^ F(r, ks.subkeys[n], v.expansionLastBit);
            l = r;
            r = next;
        }
        // The joined halves: L16 then R16 here, R16 then L16 in FIPS 46-3.
        first = v.exchangeHalves ? r : l;
        second = v.exchangeHalves ? l : r;
    } else {
        // Permuting the input with ip cancelled the final ipInverse of encryption, so the joined
        // halves are back; the same flag tells which one is L16.
        l = v.exchangeHalves ? second : first;  // L16
        r = v.exchangeHalves ? first : second;  // R16
        for (int n = 15; n >= 0; --n) {
            // Undoes one round: l holds what was the right half before that round, so F gives the
            // same value again and the exclusive or removes it.
            const uint32_t previousLeft = r ^ F(l, ks.subkeys[n], v.expansionLastBit);
            r = l;
            l = previousLeft;
        }
        // Now l and r are the halves encryption started from, joined in that order without an
        // exchange whatever the variant says.
        first = l;
        second = r;
    }
    return Permute((static_cast<uint64_t>(first) << 32) | second, 64, g_tables.ipInverse);
}

}  // namespace detail

}  // namespace Mod_DEs
