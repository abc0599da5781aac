// The hall's messages to the running game client beyond gold, token and exit: the answer to its
// announcement, a room jump, the goods list, the fish mini game's replies and the hall notices;
// and the byte converters they share. Each writer builds a fresh datagram from its starting
// size, grows it (and its length field) with its payload and sends it to `GamePort`; a failing
// step is trapped under the writer's name and the writer goes on with its next step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "hall/GameLink.h"
#include "client/DoubleTo8Byte.h"
#include "client/GoodsRecord.h"
#include "client/Mod_GameLog.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

namespace {

constexpr char kLinkModule[] = "Mod_Function";
constexpr size_t kNoticeRoom = 257;  // the notice and exit texts' buffer
constexpr size_t kAddressRoom = 201;

void LinkStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kLinkModule, f); }

[[noreturn]] void LinkOverflow() { throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow"); }

// A datagram of `size` zero bytes with the header of (big, small).
std::string NewLinkCmd(int big, int small, size_t size) {
    std::string d = LocalCmd(big, small, std::string(size - 10, '\0'));
    return d;
}

// Bytes 6-7 once the datagram has grown; a datagram its length field cannot hold is left empty
// and so never sent.
void SetLinkTotal(std::string& d) {
    if (d.size() > 0xFFFF) {
        d.clear();
        return;
    }
    d[6] = static_cast<char>(d.size() >> 8 & 0xFF);
    d[7] = static_cast<char>(d.size() & 0xFF);
}

// Field i of a reply, "" past its end.
std::u16string LinkField(const std::vector<std::u16string>& fields, size_t i) {
    return i < fields.size() ? fields[i] : std::u16string();
}

// A field read as a number that must fit one byte (0 to 255).
uint8_t LinkByteField(const std::vector<std::u16string>& fields, size_t i) {
    const int64_t v = platform::text::ValWhole(LinkField(fields, i));
    if (v < 0 || v > 255) LinkOverflow();
    return static_cast<uint8_t>(v);
}

// The text through its room from `at` on: the datagram grows by its byte count, the bytes past
// the room stay zero.
void PutLinkText(std::string& d, size_t at, const std::u16string& text, size_t room) {
    std::string bytes;
    size_t end = 0;
    strToByteArr(text, bytes, 0, end);
    d.resize(at + end, '\0');
    for (size_t i = 0; i < end && i < room; ++i) d[at + i] = bytes[i];
}

// The common frame: the trace entry line, and whether the game client runs.
bool LinkEntered(const char16_t* proc, const std::u16string& gameExe) {
    Mod_Game::LogTrace(proc, u"\u65e0");  // 无
    return GameRunning(gameExe);
}

// The notice message (10,1): the five bytes 10-14 and the text from byte 15.
void SendLinkNotice(const char* proc, const uint8_t (&head)[5], bool (&set)[5], const std::u16string& text) {
    std::string d = NewLinkCmd(10, 1, 15);
    for (size_t i = 0; i < 5; ++i)
        if (set[i]) d[10 + i] = static_cast<char>(head[i]);
    LinkStep(proc, [&] { PutLinkText(d, 15, text, kNoticeRoom); });
    SetLinkTotal(d);
    LinkStep(proc, [&] { SendToGame(d); });
}

}  // namespace

void LongTo4Byte(double value, std::string& bytes, size_t position) {
    LinkStep("LongTo4Byte", [&] {
        if (!(value >= 0 && value <= 2147483647.0)) LinkOverflow();
        if (position + 4 > bytes.size()) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
        const uint32_t v = static_cast<uint32_t>(value);
        bytes[position] = static_cast<char>(v / 16777216);
        bytes[position + 1] = static_cast<char>(v / 65536 % 256);
        bytes[position + 2] = static_cast<char>(v / 256 % 256);
        bytes[position + 3] = static_cast<char>(v % 256);
    });
}

void strToByteArr(const std::u16string& text, std::string& bytes, size_t start, size_t& count) {
    const std::string gbk = platform::text::ToGbk(text);
    if (bytes.size() < start + gbk.size()) bytes.resize(start + gbk.size(), '\0');
    bytes.replace(start, gbk.size(), gbk);
    count = start + gbk.size();
}

void TellGameAboutLogin(const std::u16string& gameExe) {
    if (!LinkEntered(u"TellGameAboutLogin", gameExe)) return;
    LinkStep("TellGameAboutLogin", [] { SendToGame(NewLinkCmd(9, 9, 10)); });
}

void SendJumpInfo(const std::u16string& gameExe, const std::u16string& address, int32_t port) {
    if (!LinkEntered(u"SendJumpInfo", gameExe)) return;
    const char* proc = "SendJumpInfo";
    std::string d = NewLinkCmd(4, 1, 12);
    // The game client reads the port as a signed 16-bit number.
    LinkStep(proc, [&] {
        if (port < 0 || port > 32767) LinkOverflow();
        d[10] = static_cast<char>(port / 256);
        d[11] = static_cast<char>(port % 256);
    });
    LinkStep(proc, [&] { PutLinkText(d, 12, address, kAddressRoom); });
    SetLinkTotal(d);
    LinkStep(proc, [&] { SendToGame(d); });
}

void TellGameAboutPropChang(const std::u16string& gameExe) {
    if (!LinkEntered(u"TellGameAboutPropChang", gameExe)) return;
    const char* proc = "TellGameAboutPropChang";
    // The count is one byte: a longer list is cut to the 255 entries the count can name, so that
    // the count and the datagram's size agree.
    const int entries = std::max(0, std::min<int>({MyGoodsNum, 255, static_cast<int>(MyGoods.size()) - 1}));
    std::string d = NewLinkCmd(2, 1, 11);
    d[10] = static_cast<char>(entries);
    for (int i = 1; i <= entries; ++i) {
        d.resize(d.size() + 8, '\0');
        const size_t at = 11 + 8 * static_cast<size_t>(i - 1);
        LongTo4Byte(MyGoods[static_cast<size_t>(i)].id, d, at);
        LongTo4Byte(MyGoods[static_cast<size_t>(i)].count, d, at + 4);
    }
    SetLinkTotal(d);
    LinkStep(proc, [&] { SendToGame(d); });
}

void TellGameAboutFish_start(const std::u16string& gameExe, const std::vector<std::u16string>& fields) {
    if (!LinkEntered(u"TellGameAboutFish_start", gameExe)) return;
    const char* proc = "TellGameAboutFish_start";
    std::string d = NewLinkCmd(11, 1, 16);
    // A result that cannot be read is not passed on.
    uint8_t result = 0;
    if (!platform::sys::Trap(proc, kLinkModule, [&] { result = LinkByteField(fields, 0); })) return;
    d[10] = static_cast<char>(result);
    if (result == 0) {
        LinkStep(proc, [&] { LongTo4Byte(static_cast<double>(platform::text::ValWhole(LinkField(fields, 1))), d, 11); });
        uint8_t n = 0;
        LinkStep(proc, [&] { n = LinkByteField(fields, 2); });
        d[15] = static_cast<char>(n);
        for (size_t i = 0; i < n; ++i) {
            d.resize(d.size() + 2, '\0');
            LinkStep(proc, [&] { d[16 + 2 * i] = static_cast<char>(LinkByteField(fields, 2 * i + 3)); });
            LinkStep(proc, [&] { d[17 + 2 * i] = static_cast<char>(LinkByteField(fields, 2 * i + 4)); });
        }
    }
    SetLinkTotal(d);
    LinkStep(proc, [&] { SendToGame(d); });
}

void TellGameAboutFish_result(const std::u16string& gameExe, const std::vector<std::u16string>& fields) {
    if (!LinkEntered(u"TellGameAboutFish_result", gameExe)) return;
    const char* proc = "TellGameAboutFish_result";
    std::string d = NewLinkCmd(11, 2, 20);
    // A result that cannot be read is not passed on.
    uint8_t result = 0;
    if (!platform::sys::Trap(proc, kLinkModule, [&] { result = LinkByteField(fields, 0); })) return;
    d[10] = static_cast<char>(result);
    if (result == 0) {
        LinkStep(proc, [&] { DoubleTo8Byte(static_cast<double>(platform::text::ValWhole(LinkField(fields, 1))), d, 11); });
        uint8_t n = 0;
        LinkStep(proc, [&] { n = LinkByteField(fields, 2); });
        d[19] = static_cast<char>(n);
        for (size_t i = 0; i < n; ++i) {
            d.resize(d.size() + 8, '\0');
            LinkStep(proc, [&] { LongTo4Byte(static_cast<double>(platform::text::ValWhole(LinkField(fields, 2 * i + 3))), d, 20 + 8 * i); });
            LinkStep(proc, [&] { LongTo4Byte(static_cast<double>(platform::text::ValWhole(LinkField(fields, 2 * i + 4))), d, 24 + 8 * i); });
        }
    }
    SetLinkTotal(d);
    LinkStep(proc, [&] { SendToGame(d); });
}

void TellGame_RoseComp(const std::u16string& gameExe, const std::vector<std::u16string>& fields) {
    if (!LinkEntered(u"TellGame_RoseComp", gameExe)) return;
    uint8_t head[5] = {};
    bool set[5] = {};
    for (size_t i = 0; i < 5; ++i) set[i] = platform::sys::Trap("TellGame_RoseComp", kLinkModule, [&] { head[i] = LinkByteField(fields, i); });
    SendLinkNotice("TellGame_RoseComp", head, set, LinkField(fields, 5));
}

void TellGame_ServerMsg(const std::u16string& gameExe, const std::vector<std::u16string>& fields) {
    if (!LinkEntered(u"TellGame_ServerMsg", gameExe)) return;
    uint8_t head[5] = {5};
    bool set[5] = {true};
    for (size_t i = 0; i < 4; ++i)
        set[i + 1] = platform::sys::Trap("TellGame_ServerMsg", kLinkModule, [&] { head[i + 1] = LinkByteField(fields, i); });
    SendLinkNotice("TellGame_ServerMsg", head, set, LinkField(fields, 4));
}

}  // namespace Mod_Function
