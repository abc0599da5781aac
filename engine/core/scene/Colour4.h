// A colour of four float channels, each 0-1.
#pragma once

namespace quillon {

struct Colour4 {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

}  // namespace quillon
