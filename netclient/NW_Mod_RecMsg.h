// Decoder of message bodies by layout string: "<type>;<size>;" pairs, one output text per pair.
// Output texts are GBK bytes as they came (a lead byte followed by a zero byte is dropped).
#pragma once

#include "netclient/PacketHeader.h"

#include <string>
#include <string_view>
#include <vector>

namespace NW_Mod_RecMsg {

// Decodes `body` (the body bytes followed by the extra zero byte) by `layout`, or by the
// pair's `RecvCmdTable` entry when it has one. False when there is no layout or a read falls
// past the body's end (or a "16" number reaches 2^31); a failure appends one line to
// "qrNet.ostrallog". `fields` holds one text per pair, those not reached left empty.
bool DecodeByLayout(const std::string& layout, const PacketHeader& h, std::string_view body,
                    std::vector<std::string>& fields);

// The same with the failure log line left out (peers and fuzzing use it).
bool DecodeQuiet(const std::string& layout, std::string_view body, std::vector<std::string>& fields);

// Decodes by the built-in receive layout of h's pair. False (and no log line) when the pair
// has none or its count cannot be read; otherwise what DecodeByLayout returns.
bool GetRecvLayout(const PacketHeader& h, std::string_view body, std::vector<std::string>& fields);

}  // namespace NW_Mod_RecMsg
