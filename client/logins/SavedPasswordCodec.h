// The text form of a remembered password: the GBK bytes of the password enciphered with the
// saved-password cipher (SavedPasswordCipher.h) and written as upper-case hexadecimal digits,
// two per byte, high half first (16 digits per 8-byte block); the empty password is the empty
// text. The key text is the machine code. Never log a password or its stored form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mod_DEs {

// The stored form of `text` under `key`; "" for "". A text of more than 16,384 GBK bytes
// raises the overflow error (6).
std::u16string EncryptString(const std::u16string& text, const std::u16string& key);

// The text that `stored` holds under `key`, every zero byte of the deciphered bytes dropped.
// "" for "", for an odd number of digits, and for any character other than "0"-"9" and
// "A"-"F" (a stored form that this program did not write counts as no password). More than
// 32,768 digits raise the overflow error (6). Under another key the text is meaningless.
std::u16string DecryptString(const std::u16string& stored, const std::u16string& key);

// Two digit codes ("0"-"9", "A"-"F") per byte, high half first. Always true.
bool BytesToHex(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out);

// The reverse of BytesToHex with the digit arithmetic stored files were written with: a code c is worth
// c - 48, less 7 more when c > 57, so "a" is worth 42 and "0a" gives the byte 42. Each digit
// code is overwritten with its value. An odd count answers false and leaves `out` alone; a
// value below 0 or a byte above 255 (e.g. "a0") raises the overflow error (6), `out` then
// left alone too.
bool HexToBytes(std::vector<uint8_t>& digits, std::vector<uint8_t>& out);

// The non-zero bytes of `bytes`, in order.
void RemoveZeroBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out);

}  // namespace Mod_DEs
