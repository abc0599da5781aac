/*
 * Exclusive-ors packet bytes 4 to 31 with a repeating phrase. One loop serves both directions
 * because applying the same phrase twice restores the data. The length in bytes 2-3 stays clear,
 * so a packet can be measured before it is descrambled.
 */
#include "netclient/NW_Scrambler.h"

#include <algorithm>
#include <random>

NW_Scrambler::NW_Scrambler(const NW_ScrambleSettings& settings) : settings_(settings) {
    if (settings_.enable)
        BuildScrambleTable();
}

void NW_Scrambler::BuildScrambleTable() {
    for (int i = 1; i <= 10; ++i)
        keyCodes_[i] = settings_.phrases[i - 1].substr(0, 33);
    static std::mt19937 rng{std::random_device{}()};
    keyIndex_ = static_cast<int16_t>(std::uniform_int_distribution<int>(1, 9)(rng));
    adoptKey_ = true;
}

void NW_Scrambler::ScrambleOut(std::string& packet, int totalLen) const {
    if (keyIndex_ <= 0 || keyIndex_ > 10 || keyCodes_[keyIndex_].empty())
        return;
    const std::string& k = keyCodes_[keyIndex_];
    int n = std::min({totalLen, 32, static_cast<int>(packet.size())});
    // The phrase repeats from byte 4: with the 10-character "blue river", byte 14 uses k[(14 - 4)
    // % 10], again the 'b'.
    for (int o = 4; o < n; ++o)
        packet[o] = static_cast<char>(packet[o] ^ k[(o - 4) % k.size()]);
    // Written after the loop, which has just altered byte 8; the receiver must find the index in
    // clear.
    if (packet.size() > 8)
        packet[8] = static_cast<char>(keyIndex_);
}

bool NW_Scrambler::DescrambleIn(uint8_t* ring, int ringSize, int start, int totalLen, int key) const {
    if (key <= 0 || key > 10)
        return true;
    const std::string& k = keyCodes_[key];
    if (k.empty())
        return false;
    int n = std::min(totalLen, 32);
    for (int o = 4; o < n; ++o) {
        uint8_t& b = ring[(start + o) % ringSize];
        b = static_cast<uint8_t>(b ^ static_cast<uint8_t>(k[(o - 4) % k.size()]));
    }
    return true;
}

uint8_t NW_Scrambler::DescrambleByte(uint8_t value, int offset, int key) const {
    if (key <= 0 || key > 10 || offset >= 32 || offset < 4 || keyCodes_[key].empty())
        return value;
    const std::string& k = keyCodes_[key];
    return static_cast<uint8_t>(value ^ static_cast<uint8_t>(k[(offset - 4) % k.size()]));
}

void NW_Scrambler::Adopt(uint8_t byte8) {
    // The first nonzero byte is adopted and later ones are ignored until a zero byte arms adoption
    // again.
    if (adoptKey_ && byte8 != 0) {
        keyIndex_ = byte8;
        adoptKey_ = false;
    } else if (byte8 == 0) {
        adoptKey_ = true;
    }
}
