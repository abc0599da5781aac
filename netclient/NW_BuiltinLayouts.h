// The fixed send and receive layouts of the protocol's messages, by command pair: hall server
// (big commands 10 and 11) and card-game server (1, 2, 3, 4 and 8).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace NW_BuiltinLayouts {

// The send layout of a pair into `layout` ("" when the pair has none). Two pairs build theirs
// from the message's fields: (8,6) from field 5, (11,2) from field 1; false when such a message
// has too few fields or an impossible count.
bool SendLayout(int big, int small, const std::vector<std::string>& fields, std::string& layout);

// The receive layout of a pair for `body` (body bytes with the extra zero byte), its repeated
// part appended as often as the count read from the body says. "" when the pair has none.
// False when the count cannot be read or exceeds 32767.
bool RecvLayout(int big, int small, std::string_view body, std::string& layout);

}  // namespace NW_BuiltinLayouts
