/*
 * Turns a password into its stored hexadecimal text and back through two mirrored chains. Writing
 * goes from UTF-16 to GBK bytes, to cipher bytes in whole 8-byte blocks, to digits. Reading checks
 * the digits first, then undoes those steps and drops the zero bytes that filled the last block.
 * No state is kept between calls.
 */
#include "client/logins/SavedPasswordCodec.h"

#include "client/logins/SavedPasswordCipher.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace Mod_DEs {

namespace {

// Byte counts are 16-bit numbers in the stored form's routines.
constexpr size_t kMaxPlainBytes = 16384;
// Two digits for each of kMaxPlainBytes. 16,384 is a multiple of 8, so a text at the limit gets no
// filling and its 32,768 digits can still be read back.
constexpr size_t kMaxDigits = 32768;

[[noreturn]] void Overflow() {
    throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
}

bool IsStoredDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::u16string EncryptString(const std::u16string& text, const std::u16string& key) {
    if (text.empty()) return {};
    const std::string gbk = platform::text::ToGbk(text);
    if (gbk.size() > kMaxPlainBytes) Overflow();
    std::vector<uint8_t> data(gbk.begin(), gbk.end());
    std::vector<uint8_t> cipher;
    EncryptBytes(data, key, cipher);
    std::vector<uint8_t> digits;
    BytesToHex(cipher, digits);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string DecryptString(const std::u16string& stored, const std::u16string& key) {
    if (stored.empty()) return {};
    const std::string gbk = platform::text::ToGbk(stored);
    if (gbk.size() % 2 != 0) return {};
    // This comes before HexToBytes because the digit arithmetic there accepts lower-case letters
    // or raises the overflow error for them, as with "a0"; here they give an empty result.
    for (char c : gbk)
        if (!IsStoredDigit(c)) return {};
    if (gbk.size() > kMaxDigits) Overflow();
    std::vector<uint8_t> digits(gbk.begin(), gbk.end());
    std::vector<uint8_t> cipher;
    if (!HexToBytes(digits, cipher)) return {};
    std::vector<uint8_t> plain;
    DecryptBytes(cipher, key, plain);
    // A password of three bytes comes back as eight, the last five zero. No multi-byte GBK
    // character contains a zero byte, so dropping them splits none.
    std::vector<uint8_t> kept;
    RemoveZeroBytes(plain, kept);
    return platform::text::FromGbk(std::string(kept.begin(), kept.end()));
}

bool BytesToHex(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
    std::vector<uint8_t> digits;
    digits.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        for (int d : {b / 16, b % 16}) {
            int code = 48 + d;
            // Skips the seven codes between "9" (57) and "A" (65): the half 10 gives 58, then 65.
            if (code > 57) code += 7;
            digits.push_back(static_cast<uint8_t>(code));
        }
    }
    out = std::move(digits);
    return true;
}

bool HexToBytes(std::vector<uint8_t>& digits, std::vector<uint8_t>& out) {
    if (digits.size() % 2 != 0) return false;
    std::vector<uint8_t> bytes(digits.size() / 2);
    for (size_t i = 0; i < digits.size(); ++i) {
        int value = digits[i] - 48;
        if (digits[i] > 57) value -= 7;
        if (value < 0) Overflow();
        digits[i] = static_cast<uint8_t>(value);
        if (i % 2 == 1) {
            // The previous round already replaced the high digit with its value: "4F" gives 16 * 4
            // + 15 = 79.
            const int byte = 16 * digits[i - 1] + value;
            if (byte > 255) Overflow();
            bytes[i / 2] = static_cast<uint8_t>(byte);
        }
    }
    out = std::move(bytes);
    return true;
}

void RemoveZeroBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
    std::vector<uint8_t> kept;
    kept.reserve(bytes.size());
    for (uint8_t b : bytes)
        if (b != 0) kept.push_back(b);
    out = std::move(kept);
}

}  // namespace Mod_DEs
