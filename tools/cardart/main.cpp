// qx-cardart DATA_PACK_DIR: draws the card pictures into DATA_PACK_DIR/cards/ and writes the card
// pack's description DATA_PACK_DIR/cards.desc (the looks suit * 256 + value, body part 3,
// direction 1, frame 0 for the look's anchors, actions 3 in hand and 2 played out; the back is
// look 1).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/cardart/CardPainter.h"

namespace {

// The first four looks of the pack: single-picture card looks of body part 1 drawn from text art.
const char* kArtLooks = R"(  block ref=k16:0x10101
    clip
      frame code=0x010000
        piece x=300 y=300 image=art:art/card_spade.art
  block ref=k16:0x20101
    clip
      frame code=0x010000
        piece x=300 y=300 image=art:art/card_heart.art
  block ref=k16:0x30101
    clip
      frame code=0x010000
        piece x=300 y=300 image=art:art/card_club.art
  block ref=k16:0x40101
    clip
      frame code=0x010000
        piece x=300 y=300 image=art:art/card_diamond.art
)";

// The mask keeps only the lowest four bits, so a caller can pass a shifted number without trimming
// it: 0x80e >> 4 is 0x80 and gives '0'.
char Hex(int v) { return "0123456789abcdef"[v & 15]; }

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2, a failed write with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: qx-cardart DATA_PACK_DIR\n");
        return 2;
    }
    namespace cardart = qx::cardart;
    const std::string dir = argv[1];
    std::filesystem::create_directories(dir + "/cards");
    std::ofstream desc(dir + "/cards.desc");
    desc << "# Card pictures, written by qx-cardart (tools/cardart): kind 16, look suit * 256 + value.\n"
            "# Looks of body part 3 carry three frames of direction 1: 0 (the look's box), action 3 (in\n"
            "# hand) and action 2 (played out); the anchor is the middle of the bottom edge; look 1 is the back.\n"
            "pack cards kind=16 priority=1 tablebase=1000\n"
         << kArtLooks;
    struct Card {
        int suit, value;
    };
    // Suit 0 with value 1 makes look 1, the back; the loop below picks PaintBack by that suit 0.
    std::vector<Card> cards{{0, 1}};
    for (int suit : {1, 2, 4, 8})
        for (int value = 3; value <= 15; ++value) cards.push_back({suit, value});
    cards.push_back({16, 17});
    cards.push_back({16, 18});
    // Puts the middle of the picture's bottom edge at (300, 300): left is 300 - 36 = 264 and top
    // is 300 - 100 = 200, so the box written below is 264,200,336,300.
    const int left = 300 - cardart::kCardWidth / 2, top = 300 - cardart::kCardHeight;
    for (const Card& c : cards) {
        // The ace of spades is 8 * 256 + 14 = 0x80e, which gives the file card_080e.png and the
        // ref 0x80e03. The big joker's 0x1012 is the largest look, so four hex digits are enough
        // for each name.
        const int look = c.suit * 256 + c.value;
        std::string name = "card_";
        name += {Hex(look >> 12), Hex(look >> 8), Hex(look >> 4), Hex(look)};
        name += ".png";
        const auto pixels = c.suit == 0 ? cardart::PaintBack() : cardart::PaintFace(c.suit, c.value);
        if (!cardart::SavePng(dir + "/cards/" + name, pixels, cardart::kCardWidth, cardart::kCardHeight)) {
            std::fprintf(stderr, "qx-cardart: cannot write %s\n", name.c_str());
            return 1;
        }
        char ref[16];
        // The low byte of a ref is the body part, here 3, and the look sits above it; the art
        // looks at the top of the pack end in 01 instead.
        std::snprintf(ref, sizeof ref, "0x%x", look * 256 + 3);
        desc << "  block ref=k16:" << ref << "\n    clip box=" << left << "," << top << "," << left + cardart::kCardWidth
             << ",300\n";
        // The three frames show the same picture at the same place and differ only in their code.
        for (const char* code : {"0x010000", "0x010003", "0x010002"})
            desc << "      frame code=" << code << "\n        piece x=" << left << " y=" << top
                 << " width=" << cardart::kCardWidth << " height=" << cardart::kCardHeight
                 << " image=file:1:cards/" << name << "\n";
    }
    // A stream that failed to open stays false through the later writes, so that failure is
    // reported here, after the pictures are done.
    return desc ? 0 : 1;
}
