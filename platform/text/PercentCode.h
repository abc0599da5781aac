// Percent escaping of bytes in texts that carry fields ("a=1&b=2") or URL paths: every byte other
// than letters, digits and "-_.~/" becomes "%XY" (upper-case hex), so that a value holding "&",
// "=", a blank or a non-ASCII byte stays one value; and the way back.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

std::string PercentEscape(std::string_view bytes);
// "%XY" back to its byte; a "%" not followed by two hex digits stays as it is.
std::string PercentUnescape(std::string_view text);

}  // namespace platform::text
