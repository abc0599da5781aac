// The lobby's account judge and the look-up in a registration check cache.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Function {

// 0 accepted; 1 a character outside "0"-"9", "A"-"Z", "a"-"z" and "_"; 2 the first character
// is neither a letter nor "_"; 3 longer than 16 width units. The first failing test decides.
uint8_t UserIDJudge(const std::u16string& text);

// The code of the first entry of `cache` ("text;code/" one after another) whose text equals
// `text` exactly, as a byte (its leading number rounded half to even); 200 when none does, when
// the cache holds no "/", or when that code is no byte (below 0 or above 255, logged).
uint8_t IsIdChecked(const std::u16string& text, const std::u16string& cache);

}  // namespace Mod_Function
