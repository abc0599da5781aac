// Encoder of message bodies by layout string. A send layout is "<body length>;" followed by
// one "<type>;<size>;" pair per field; the fields are GBK texts joined by zero bytes.
#pragma once

#include "netclient/PacketHeader.h"

#include <string>
#include <string_view>
#include <vector>

namespace NW_Mod_SendMsg {

// Codes `fields` (joined by '\0') into `body` by `layout`, or by the pair's `SendCmdTable`
// entry when it has one, and sets h.totalLen to the layout's body length + 12. With no layout
// at all, `body` stays empty, totalLen 0 and the result is false. A missing field, a number that
// does not fit its width or a byte past the body's end stops the coding with false: the bytes
// written stay, the rest is zero.
bool EncodeByLayout(const std::string& layout, PacketHeader& h, std::string_view fields,
                    std::string& body);

// The built-in send layout of h's pair (NW_BuiltinLayouts) handed to EncodeByLayout.
// False when nothing could be coded (no layout, too few fields for a layout built per message,
// a coding failure).
bool GetSendLayout(PacketHeader& h, std::string_view fields, std::string& body);

// Codes fields by (type;size) pairs only, appending as many bytes as the fields take (used by
// peers that speak receive layouts). False on a missing field or a value that does not fit.
bool EncodeFields(const std::string& pairs, const std::vector<std::string>& fields, std::string& out);

// Splits a joined field text at the zero byte. "" is one empty field: a message whose only
// field is an empty text still sends it.
std::vector<std::string> SplitFields(std::string_view fields);

}  // namespace NW_Mod_SendMsg
