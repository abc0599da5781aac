// The sample card pictures: a face shows its rank and suit in the top-left corner (the part a
// fanned hand leaves visible) and a large suit in the middle; jokers spell JOKER down the corner;
// the back is a blue lattice. Pixels are 0xAARRGGBB, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::cardart {

constexpr int kCardWidth = 72;
constexpr int kCardHeight = 100;

// Suit bits: 1 diamonds, 2 clubs, 4 hearts, 8 spades, 16 jokers (value 17 small, 18 big);
// values 3-13, 14 the ace, 15 the two.
std::vector<uint32_t> PaintFace(int suit, int value);
std::vector<uint32_t> PaintBack();
// The rank's text: "3" .. "10", "J", "Q", "K", "A", "2"; "JOKER" for the jokers.
std::string RankText(int suit, int value);
bool SavePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);

}  // namespace qx::cardart
