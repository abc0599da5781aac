// ASCII-only case folding for file names and keys (bytes of other characters stay as they are).
#pragma once

namespace platform::sys {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace platform::sys
