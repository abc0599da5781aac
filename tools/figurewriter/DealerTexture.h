// The dealer's painted texture (256 x 256): the head (face, hair) at the top left, the torso
// (vest, shirt, bow tie, buttons, belt) at the top right, upper sleeves and forearms (garters,
// cuffs, hands) at the bottom left, trousers and shoes at the bottom right. PNG bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace qx::figure {

constexpr int kTextureSize = 256;
std::vector<uint8_t> PaintDealerTexture();

}  // namespace qx::figure
