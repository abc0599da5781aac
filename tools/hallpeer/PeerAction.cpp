/*
 * Builds the values that describe a peer's actions, and reads them from script text.
 * ParsePeerActions cuts a line into parts, ParseOne picks the action by its first word and reads
 * that action's arguments, and the factory functions fill in the result. Nothing is sent here: an
 * action only carries what its executor needs.
 */
#include "tools/hallpeer/PeerAction.h"

#include "netclient/NW_Mod_SendMsg.h"
#include "platform/text/TextCodec.h"

#include <sstream>

PeerAction PeerAction::Send(int big, int small, std::string body) {
    PeerAction a;
    a.kind = Kind::Send;
    a.big = big;
    a.small = small;
    a.bytes = std::move(body);
    return a;
}

PeerAction PeerAction::SendFields(int big, int small, const std::string& pairs, const std::vector<std::string>& fields) {
    std::string body;
    NW_Mod_SendMsg::EncodeFields(pairs, fields, body);
    return Send(big, small, body);
}

PeerAction PeerAction::Raw(std::string bytes) {
    PeerAction a;
    a.kind = Kind::Raw;
    a.bytes = std::move(bytes);
    return a;
}

PeerAction PeerAction::Garbage(int n) {
    PeerAction a;
    a.kind = Kind::Garbage;
    a.count = n;
    return a;
}

PeerAction PeerAction::Burst(int big, int small, std::string body, int count) {
    PeerAction a = Send(big, small, std::move(body));
    a.kind = Kind::Burst;
    a.count = count;
    return a;
}

PeerAction PeerAction::Close() {
    PeerAction a;
    a.kind = Kind::Close;
    return a;
}

PeerAction PeerAction::Reset() {
    PeerAction a;
    a.kind = Kind::Reset;
    return a;
}

// Pairs up hex digits, skipping blanks and dashes: "0A" gives 0 * 16 + 10 = 10. An odd number of
// digits fails, with the bytes read so far left in `out`; empty text succeeds with no bytes.
bool ParseHex(const std::string& text, std::string& out) {
    size_t s = text.find_first_not_of(' ');
    std::string t = s == std::string::npos ? std::string() : text.substr(s);
    if (t.rfind("hex:", 0) == 0)
        t = t.substr(4);
    out.clear();
    int nibble = -1;
    for (char c : t) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c == ' ' || c == '-') continue;
        else return false;
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back(static_cast<char>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return nibble < 0;
}

namespace {

bool ParseOne(const std::string& text, PeerAction& a) {
    std::istringstream in(text);
    std::string verb;
    in >> verb;
    if (verb == "close") {
        a = PeerAction::Close();
        return true;
    }
    if (verb == "reset") {
        a = PeerAction::Reset();
        return true;
    }
    if (verb == "garbage") {
        int n = 0;
        if (!(in >> n) || n < 0)
            return false;
        a = PeerAction::Garbage(n);
        return true;
    }
    if (verb == "raw") {
        std::string hex, bytes;
        std::getline(in, hex);
        if (!ParseHex(hex, bytes))
            return false;
        a = PeerAction::Raw(bytes);
        return true;
    }
    // The verbs above carry no packet pair, so they must be dealt with before this read.
    int big = 0, small = 0;
    if (!(in >> big >> small))
        return false;
    if (verb == "send" || verb == "burst") {
        std::string hex, bytes;
        in >> hex;
        if (!ParseHex(hex, bytes))
            return false;
        if (verb == "send") {
            a = PeerAction::Send(big, small, bytes);
            return true;
        }
        int count = 0;
        if (!(in >> count) || count < 1)
            return false;
        a = PeerAction::Burst(big, small, bytes, count);
        return true;
    }
    if (verb == "sendf") {
        std::string pairs, rest;
        in >> pairs;
        std::getline(in, rest);
        size_t s = rest.find_first_not_of(' ');
        rest = s == std::string::npos ? std::string() : rest.substr(s);
        std::vector<std::string> fields;
        size_t start = 0;
        // Cuts at each bar: "0|123" gives "0" and "123". Empty pieces count as fields, so an empty
        // rest still gives one.
        for (;;) {
            size_t p = rest.find('|', start);
            fields.push_back(platform::text::Utf8ToGbk(rest.substr(start, p == std::string::npos ? p : p - start)));
            if (p == std::string::npos)
                break;
            start = p + 1;
        }
        a = PeerAction::SendFields(big, small, pairs, fields);
        return true;
    }
    return false;
}

}  // namespace

bool ParsePeerActions(const std::string& text, std::vector<PeerAction>& out) {
    size_t start = 0;
    for (;;) {
        // The blanks belong to the separator: they keep the semicolons of sendf's pairs, as in
        // "1;1;1;4; 0|123", from cutting the action apart.
        size_t p = text.find(" ; ", start);
        std::string part = text.substr(start, p == std::string::npos ? p : p - start);
        PeerAction a;
        // An empty part fails too, so neither an empty text nor a trailing separator is accepted.
        // Actions read before the failure stay in `out`.
        if (!ParseOne(part, a))
            return false;
        out.push_back(a);
        if (p == std::string::npos)
            return true;
        start = p + 3;
    }
}

std::string HexText(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // Unsigned, so that a byte from 80 up does not give a negative index; AB gives digits 10 and
    // 11, "ab".
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}
