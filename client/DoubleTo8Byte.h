// The eight-byte big-endian writer both clients use for an amount in a local-link datagram (the
// platform client's goods and gold notices, the game client's prize-pool notice).
#pragma once

#include <cstddef>
#include <string>

namespace Mod_Function {

// Writes the whole number `value` into bytes[position] .. bytes[position + 7], most significant
// byte first: from the last byte backwards, each byte the remainder of the value by 256, the
// value then divided by 256 rounding down, until the value is 0 (so 0 writes the last byte only
// and 258 the last two, the others keep what they held). A negative value never reaches 0 and
// leaves its two's complement; of a value of 2^64 or more the lowest 64 bits are written. A
// value with a fraction is first rounded to the nearest whole number, halves to the even one.
// No trap of its own: an infinite or NaN value throws the overflow error (6) and eight bytes
// that are not all there the subscript error (9), bytes untouched, for the caller's trap.
void DoubleTo8Byte(double value, std::string& bytes, size_t position);

}  // namespace Mod_Function
