// The game's sounds: the file name from the kind, the seat's voice and ini/ogg.ini, and the
// engine call by target. Names are "v0000" + kind + voice digit + voice number + the fragment
// of the kind + ".ogg" under <game>/data/music/.
#include "cardgame/Mod_FunctionSound.h"

#include <random>

#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/SoundPlayer.h"
#include "client/clsIniFile.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

int32_t BgmHandle = 0;
uint8_t EffectSwitch = 1, OperationSoundSwitch = 1;

namespace {

namespace text = platform::text;
constexpr char kSoundModule[] = "Mod_Function";
constexpr char kSoundProc[] = "PlaySoundNew";

std::mt19937 g_random;
bool g_seeded = false;

// A whole number, halves to the even neighbour.
int64_t Whole(double v) { return static_cast<int64_t>(text::RoundHalfEven(v)); }

std::u16string TwoDigits(int64_t v) { return (v < 10 ? u"0" : u"") + text::CStr(v); }

// One fragment of a section: key "num" counts them, one of keys 1..num is drawn.
std::u16string Draw(clsIniFile& ini, const std::u16string& section) {
    const int64_t n = Whole(text::Val(ini.GetIniKey(section, u"num")));
    const int64_t index = n <= 1 ? 1 : Whole(SoundRandom() * static_cast<double>(n - 1)) + 1;
    return ini.GetIniKey(section, text::CStr(index));
}

// The seat's voice, chosen among the voices no seat holds when it has none yet.
int16_t Voice(PlayerInfo& seat) {
    if (seat.VoiceNo > 0) return seat.VoiceNo;
    std::vector<int16_t> free;
    for (int16_t v = 1; v <= 3; ++v) {
        bool held = false;
        for (const PlayerInfo& p : TableRecords::MyTableInfo.Players) held = held || p.VoiceNo == v;
        if (!held) free.push_back(v);
    }
    if (!free.empty())
        seat.VoiceNo = free[static_cast<size_t>(Whole(SoundRandom() * static_cast<double>(free.size() - 1)))];
    return seat.VoiceNo;
}

std::u16string ByPlayMode(const PlayerInfo& seat) {
    return seat.OutMode == 1 ? u"1" : seat.OutMode == 2 ? u"2" : u"";
}

// The fragment and suffix of a card play, from section "报牌"; false for a type without sound.
bool CardPlayPart(clsIniFile& ini, const PlayerInfo& seat, int16_t type, int16_t attach, int16_t key, std::u16string& part) {
    int64_t a = 0, k = 0;
    std::u16string suffix;
    switch (type) {
    case 17: k = key; suffix = ByPlayMode(seat); break;
    case 34: a = attach; k = key; suffix = ByPlayMode(seat); break;
    case 67: a = attach; suffix = ByPlayMode(seat); break;
    case 116: a = attach; k = key; suffix = ByPlayMode(seat); break;
    case 49:
    case 98: suffix = ByPlayMode(seat); break;
    case 131:
    case 212:
    case 224: suffix = u"0"; break;
    default: return false;
    }
    const std::u16string name = u"Card_" + text::CStr(int64_t{type}) + u"_" + text::CStr(a) + u"_0_" + text::CStr(k);
    part = ini.GetIniKey(u"\u62a5\u724c", name) + suffix;  // 报牌
    return true;
}

}  // namespace

void SeedSoundRandom(uint32_t seed) {
    g_random.seed(seed);
    g_seeded = true;
}

double SoundRandom() {
    if (!g_seeded) SeedSoundRandom(platform::sys::timeGetTime());
    return static_cast<double>(g_random()) / 4294967296.0;
}

int32_t PlaySoundNew(int32_t id, uint8_t kind, const std::u16string& soundsrc, int16_t number, int16_t score,
                     int16_t cardType, int16_t attachCode, int16_t keyValue, int16_t loopFlag, uint8_t target) {
    if (Mod_RecMsg::Probe)
        Mod_RecMsg::Probe("PlaySoundNew", {text::CStr(int64_t{id}), text::CStr(int64_t{kind}), soundsrc,
                                           text::CStr(int64_t{number}), text::CStr(int64_t{score}),
                                           text::CStr(int64_t{cardType}), text::CStr(int64_t{attachCode}),
                                           text::CStr(int64_t{keyValue}), text::CStr(int64_t{loopFlag}),
                                           text::CStr(int64_t{target})});
    Mod_Game::LogTrace(u"PlaySoundNew", u"id =" + text::CStr(int64_t{id}) + u"soundsrc =" + soundsrc);
    // A seat outside the table is refused: it names no voice and no place.
    if (id < 0 || id > 2) {
        platform::sys::Trap(kSoundProc, kSoundModule, [id] { throw platform::sys::VbError(9, "Subscript out of range: seat " + std::to_string(id)); });
        return 0;
    }
    PlayerInfo& seat = TableRecords::MyTableInfo.Players[static_cast<size_t>(id)];
    std::u16string name;
    platform::sys::Trap(kSoundProc, kSoundModule, [&] {
        clsIniFile ini;
        ini.SetINIFileName(text::FromUtf8(Mod_Game::GameIniPath) + u"ogg.ini");
        const bool voiced = kind == 1 || kind == 2;
        name = u"v0000" + text::CStr(int64_t{kind});
        name += voiced ? (seat.Sex == 1 ? u"3" : u"2") : u"1";
        name += voiced ? TwoDigits(Voice(seat)) : u"01";
        std::u16string part;
        switch (kind) {
        case 1:
            if (number > 0) name += TwoDigits(number);
            break;
        case 2:
            if (score >= 0) name += Draw(ini, text::CStr(int64_t{score}) + u"\u5206") + u"0";  // 分
            else if (!soundsrc.empty()) name += Draw(ini, soundsrc) + u"0";
            else if (CardPlayPart(ini, seat, cardType, attachCode, keyValue, part)) name += part;
            break;
        case 3:
            if (!soundsrc.empty()) name += Draw(ini, soundsrc);
            break;
        case 4: name += Draw(ini, soundsrc); break;
        default: break;
        }
    });
    const std::string path = SoundPlayer::EnginePath(text::FromUtf8(Mod_Game::GameDataPath) + u"music/" + name + u".ogg");
    const SoundPlayer::Caller caller{kSoundProc, kSoundModule};
    if (target == 1) {
        SoundPlayer::CloseMusic(caller, BgmHandle);
        if (EffectSwitch == 0) return 0;
        SoundPlayer::PlayMusic(caller, path, BgmHandle);
        return 0;
    }
    if (OperationSoundSwitch == 0) return 0;
    if (target == 2) {
        SoundPlayer::PlayInterface(caller, path);
        return 0;
    }
    return SoundPlayer::PlayGame(caller, id, path, loopFlag);
}

}  // namespace Mod_Function
