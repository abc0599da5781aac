#include "client/DoubleTo8Byte.h"

#include <cmath>

#include "platform/system/ErrorTrap.h"

namespace Mod_Function {

void DoubleTo8Byte(double value, std::string& bytes, size_t position) {
    if (!std::isfinite(value)) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    if (position > bytes.size() || bytes.size() - position < 8)
        throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    // Whole from here on, so every remainder is an exact 0..255 (a remainder of a fraction could
    // round up to 256, which no byte holds).
    double v = std::nearbyint(value);
    for (size_t i = position + 8; i-- > position;) {
        const double high = std::floor(v / 256);
        bytes[i] = static_cast<char>(static_cast<int>(v - high * 256));
        v = high;
        if (v == 0) break;
    }
}

}  // namespace Mod_Function
