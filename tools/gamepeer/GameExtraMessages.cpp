/*
 * Builds message bodies as byte strings and returns them without their message numbers, which the
 * caller has to supply. Short bodies are put together byte by byte; those with wider numbers
 * mostly go through a layout string of "type;width;" pairs that NW_Mod_SendMsg::EncodeFields
 * fills, directly or by Numbers. Text arrives as UTF-8 and is turned into GBK before it joins a
 * body. The functions share no state, so they can be called in any order.
 */
#include "tools/gamepeer/GameExtraMessages.h"

#include "netclient/NW_Mod_SendMsg.h"
#include "tools/gamepeer/GameMessages.h"
#include "platform/text/TextCodec.h"

#include <cstdlib>

namespace GameMessages {

std::string Chat(int seat, int type, int number) {
    return std::string{static_cast<char>(seat), static_cast<char>(type), static_cast<char>(number)};
}

std::string Notice(int kind, uint32_t argb, int level, const std::string& text) {
    std::string body(1, static_cast<char>(kind));
    // Low byte first: 0xFF102030 goes out as 30 20 10 FF.
    for (int i = 0; i < 4; ++i) body += static_cast<char>((argb >> (8 * i)) & 0xFF);
    body += static_cast<char>(level);
    // The text is added with neither length nor terminator, so it has to stay the last field.
    return body + platform::text::Utf8ToGbk(text);
}

std::string RankingTimes(int32_t secondsLeft, int32_t periodSeconds, int32_t prizeUnit, bool prizes) {
    return Numbers("1;4;1;4;1;4;1;4;1;4;1;1;1;1;", {0, 0, secondsLeft, periodSeconds, prizeUnit, prizes ? 1 : 0, 0});
}

std::string ReportCost(int code, int64_t cost, const std::string& text) {
    return Numbers("1;1;1;8;", {code, cost}) + platform::text::Utf8ToGbk(text);
}

std::string ReportResult(int code, const std::string& text) {
    return std::string(1, static_cast<char>(code)) + platform::text::Utf8ToGbk(text);
}

std::string ReportSwitch(bool on, int32_t recordNumber) { return Numbers("1;1;1;4;", {on ? 1 : 0, recordNumber}); }

std::string LeaveState(int seat, int state) { return std::string{static_cast<char>(seat), static_cast<char>(state)}; }

// The value travels as magnitude and sign flag: -250 becomes 250 followed by 1, and 250 becomes
// 250 followed by 0.
std::string SeatValue(int seat, int kind, int64_t value) {
    std::string out;
    NW_Mod_SendMsg::EncodeFields("1;1;1;1;1;8;1;1;",
                                 {std::to_string(seat), std::to_string(kind), std::to_string(std::llabs(value)),
                                  std::to_string(value < 0 ? 1 : 0)},
                                 out);
    return out;
}

std::string RankBlock(int32_t total, int32_t start, const std::vector<RankEntry>& entries) {
    std::string pairs = "1;4;1;4;1;4;";
    std::vector<std::string> fields = {std::to_string(total), std::to_string(start), std::to_string(entries.size())};
    for (const RankEntry& e : entries) {
        // Each entry adds four pairs here and four fields below, in the same order; two entries
        // make 3 + 2 × 4 = 11 of both. A change to one list needs the same change to the other.
        pairs += "1;4;2;16;1;8;1;1;";
        fields.push_back(std::to_string(e.userId));
        fields.push_back(platform::text::Utf8ToGbk(e.name));
        fields.push_back(std::to_string(std::llabs(e.value)));
        fields.push_back(e.value < 0 ? "1" : "0");
    }
    std::string out;
    NW_Mod_SendMsg::EncodeFields(pairs, fields, out);
    return out;
}

}  // namespace GameMessages
