// Scrambling of packet bytes 4 up to min(totalLen, 32) - 1 by exclusive-or with one of ten
// key phrases (key index 1..10 in header byte 8; 0 = clear). Off unless enabled: the clients
// ship with it off, and then a packet naming key 1..10 cannot be descrambled.
// This is obfuscation for wire compatibility, not protection.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct NW_ScrambleSettings {
    bool enable = false;  // the build switch `EnableScramble`
    std::array<std::string, 10> phrases = {"blue river", "cold stone", "dark cloud", "fast horse",
                                           "gold field", "high tower", "iron gate", "jade lamp",
                                           "kind word", "red fox"};
};

class NW_Scrambler {
public:
    explicit NW_Scrambler(const NW_ScrambleSettings& settings = {});

    // Fills the key tables from the phrases and picks a key index 1..9 (`BuildScrambleTable`);
    // done at construction when enabled.
    void BuildScrambleTable();

    bool Enabled() const { return settings_.enable; }
    int16_t KeyIndex() const { return keyIndex_; }
    void SetKeyIndex(int16_t k) { keyIndex_ = k; }
    bool AdoptKey() const { return adoptKey_; }

    // Scrambles an outgoing packet in place with the key index and writes the index to byte 8.
    // Key 0 (or an index the tables do not hold) leaves the packet clear.
    void ScrambleOut(std::string& packet, int totalLen) const;

    // Descrambles the packet at `start` of a ring of `ringSize` bytes with key `key`. Keys 0
    // and over 10 change nothing; false when the key has no phrase (tables not built).
    bool DescrambleIn(uint8_t* ring, int ringSize, int start, int totalLen, int key) const;

    // One byte at a packet offset; unchanged for key 0, keys over 10 and offsets from 32 on.
    uint8_t DescrambleByte(uint8_t value, int offset, int key) const;

    // The key adoption run on byte 8 of each packet read.
    void Adopt(uint8_t byte8);

private:
    NW_ScrambleSettings settings_;
    std::array<std::string, 11> keyCodes_;  // row 0 unused; empty until built
    int16_t keyIndex_ = 0;
    bool adoptKey_ = false;
};
