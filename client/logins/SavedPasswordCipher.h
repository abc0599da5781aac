// The block cipher under the remembered passwords of userinfo.ini: 64-bit blocks on the
// construction of DES (the permutations, expansion, boxes and key schedule of FIPS 46-3),
// with two departures that encryption and decryption share: the last entry of the expansion
// takes another bit of the half (kExpansionLastBit), and the halves are not exchanged after
// the sixteenth round. Each 8-byte block is enciphered alone (ECB); data is filled up with
// zero bytes to whole blocks. Both clients read the same file, so the construction is fixed.
//
// This is an obfuscation, not protection: the key is cut from the machine code, which any
// program of this computer can compute. Never log a password or its cipher text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mod_DEs {

// Position (1-based, as FIPS 46-3 counts) of the bit of the 32-bit half that the 48th entry of
// the expansion takes; FIPS 46-3 takes bit 1. Stored passwords depend on this choice.
constexpr int kExpansionLastBit = 16;

// Builds the tables once per process; later calls return at once. The block procedures call
// it themselves.
void InitDesTables();

// Enciphers `data` under the first 8 GBK bytes of `key` (filled up with zero bytes). `data` is
// extended in place with zero bytes to a multiple of 8; `result` becomes the cipher text of
// that length. Data longer than 32,760 bytes after padding raises the overflow error (6).
// Empty data gives an empty result.
void EncryptBytes(std::vector<uint8_t>& data, std::u16string key, std::vector<uint8_t>& result);

// The exact inverse of EncryptBytes under the same key: padding and limits as there.
void DecryptBytes(std::vector<uint8_t>& data, std::u16string key, std::vector<uint8_t>& result);

namespace detail {

// The block core with its two departures as switches, so that tests can compare the standard
// form (FIPS 46-3: last expansion bit 1, halves exchanged) with a reference implementation.
struct Variant {
    int expansionLastBit = kExpansionLastBit;
    bool exchangeHalves = false;
};

struct KeySchedule {
    uint64_t subkeys[16];  // K1..K16, 48 bits each in the low bits
};

KeySchedule MakeKeySchedule(const uint8_t key[8]);
uint64_t CryptBlock(uint64_t block, const KeySchedule& ks, const Variant& v, bool decrypt);

// The 8 key bytes that a key text gives.
void KeyBytes(const std::u16string& key, uint8_t out[8]);

}  // namespace detail

}  // namespace Mod_DEs
