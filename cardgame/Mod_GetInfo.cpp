// Goods names and tooltips from the platform's items.ini, and the card-type task texts of the
// game's award.ini.
#include "cardgame/Mod_GetInfo.h"

#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "client/ItemsIni.h"
#include "client/clsIniFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

// Factor applied to prize counts; 0 or less switches the scaling off and leaves counts as written.
int16_t JadeMultiple = 0;

int16_t GetJadeNum(int16_t count) {
    if (JadeMultiple <= 0) return count;
    // Multiplied in 32 bits so that the range test sees the true product: 300 * 200 gives 60000,
    // above 32767, and the result is 0.
    const int32_t product = int32_t{count} * int32_t{JadeMultiple};
    if (product < -32768 || product > 32767) {
        // The throw stays inside Trap, so the caller still gets a value after an overflow.
        platform::sys::Trap("GetJadeNum", "Mod_Function",
                            [] { throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow"); });
        return 0;
    }
    return static_cast<int16_t>(product);
}

}  // namespace Mod_Function

namespace Mod_GetInfo {

namespace infotext = platform::text;

namespace {

constexpr char kInfoModule[] = "Mod_GetInfo";
constexpr char16_t kTaskSection[] = u"\u724c\u578b\u4efb\u52a1";  // 牌型任务
constexpr char16_t kPieceWord[] = u"\u4e2a";                      // 个

}  // namespace

std::u16string GetGoodsInfo(int32_t goodsId, std::vector<std::u16string>& fields) {
    ItemsIni::GoodsInfo(Mod_Game::HallIniPath + "items.ini", goodsId, fields, kInfoModule);
    return {};
}

std::u16string GetGoodsName(int32_t goodsId, int16_t wantUnit, std::u16string& unit) {
    // With wantUnit 0 a null pointer goes in place of the address, so `unit` keeps what it held.
    return ItemsIni::GoodsName(Mod_Game::HallIniPath + "items.ini", goodsId, kInfoModule, wantUnit != 0 ? &unit : nullptr);
}

std::u16string GetJadeInfo(uint8_t code, std::vector<std::u16string>& fields) {
    const std::string path = Mod_Game::GameIniPath + "award.ini";
    if (!platform::sys::FileExists(path)) return {};
    // Grown but not shrunk: entries from 4 on keep their contents, while 0..3 are emptied even
    // when no task matches.
    if (fields.size() < 4) fields.resize(4);
    for (size_t i = 0; i < 4; ++i) fields[i].clear();
    clsIniFile ini;
    ini.SetINIFileName(infotext::FromUtf8(path));
    int16_t n = 0;
    ItemsIni::LenientWhole16(ini.GetIniKey(kTaskSection, u"num"), n);
    for (int32_t k = 1; k <= n; ++k) {
        const std::u16string value = ini.GetIniKey(kTaskSection, infotext::CStr(k));
        // The keys must run without a gap: the first empty one ends the search, whatever num says.
        if (value.empty()) return {};
        const std::vector<std::u16string> split = infotext::Split(value, u"|");
        int32_t taskCode = 0;
        // A record whose code is not a whole number is passed over like one with another code.
        if (!ItemsIni::StrictWhole32(split[0], taskCode, "GetJadeInfo", kInfoModule) || taskCode != code) continue;
        if (split.size() < 3) return {};
        fields[0] = split[0];
        fields[1] = split[1];
        fields[3] = split[2];
        for (const std::u16string& raw : infotext::Split(split[2], u";")) {
            const std::u16string entry = infotext::Trim(raw);
            // An empty entry, or one without a colon, ends the list; the prizes already added
            // stay.
            if (entry.empty()) break;
            const std::vector<std::u16string> pair = infotext::Split(entry, u":");
            if (pair.size() < 2) break;
            int32_t goodsId = 0;
            int16_t count = 0;
            ItemsIni::LenientWhole32(pair[0], goodsId);
            ItemsIni::LenientWhole16(pair[1], count);
            std::u16string unit;
            // With JadeMultiple 3, "5:10;7:2" appends the name of goods 5 with 30个, then that of
            // goods 7 with 6个, with no separator.
            fields[2] += GetGoodsName(goodsId, 0, unit) + infotext::CStr(Mod_Function::GetJadeNum(count)) + kPieceWord;
        }
        // Done after the loop, so the task text ends with the complete prize text, which fields[2]
        // also holds alone.
        fields[1] += fields[2];
        return {};
    }
    return {};
}

}  // namespace Mod_GetInfo
