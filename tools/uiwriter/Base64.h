// Base64 (RFC 4648 alphabet with "=" padding), as the installation's skin and UI files use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::uiwriter {

// Encoded text, broken into lines of `lineLength` characters with CR LF (0: one line).
std::string Base64Encode(const std::vector<uint8_t>& bytes, size_t lineLength = 76);
// Decoded bytes; line breaks and blanks are skipped; nothing for any other character.
std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text);

}  // namespace qx::uiwriter
