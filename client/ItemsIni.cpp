/*
 * Turns the text of the goods table into numbers, records and colour tags. FindGoods walks the
 * numbered lines through the INI object at each call, reading the line count leniently and the ids
 * strictly; GoodsDescription then takes the fields of such a record. The lenient readers share one
 * range check and differ only in their limits.
 */
#include "client/ItemsIni.h"

#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace ItemsIni {

namespace itemtext = platform::text;

namespace {

constexpr char16_t kGoodsSection[] = u"\u9053\u5177";    // 道具
constexpr char16_t kQualitySection[] = u"\u54c1\u8d28";  // 品质

// The leading number rounded to a whole number within [lo, hi]; false when there is none in
// range (a decimal beyond a double's range also fails).
bool LenientInRange(std::u16string_view s, double lo, double hi, double& out) {
    out = 0;
    double v = 0;
    try {
        // Rounding comes before the range check: for 16 bits 32767.4 becomes 32767 and fits, while
        // 32767.5 goes to the even 32768 and fails.
        v = itemtext::RoundHalfEven(itemtext::Val(s));
    } catch (const platform::sys::VbError&) {
        return false;
    }
    // Negating the whole test also refuses a NaN, for which both comparisons are false.
    if (!(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

}  // namespace

bool LenientWhole16(std::u16string_view s, int16_t& out) {
    double v = 0;
    const bool ok = LenientInRange(s, -32768.0, 32767.0, v);
    // After a failure v is 0, so the cast stays in range.
    out = static_cast<int16_t>(v);
    return ok;
}

bool LenientWhole32(std::u16string_view s, int32_t& out) {
    double v = 0;
    const bool ok = LenientInRange(s, -2147483648.0, 2147483647.0, v);
    out = static_cast<int32_t>(v);
    return ok;
}

bool StrictWhole32(std::u16string_view s, int32_t& out, const char* procedure, const char* module) {
    out = 0;
    int32_t v = 0;
    const bool ok = platform::sys::Trap(procedure, module, [&] { v = itemtext::CLng(s); });
    if (ok) out = v;
    return ok;
}

GoodsLookup FindGoods(clsIniFile& ini, int32_t goodsId, std::vector<std::u16string>& fields, const char* procedure,
                      const char* module) {
    fields.clear();
    int16_t n = 0;
    // The result can be ignored: without a usable number n is 0, the loop is skipped and the
    // answer is NotFound.
    LenientWhole16(ini.GetIniKey(kGoodsSection, u"num"), n);
    for (int32_t k = 1; k <= n; ++k) {
        const std::u16string value = ini.GetIniKey(kGoodsSection, itemtext::CStr(k));
        if (value.empty()) return GoodsLookup::NotFound;
        std::vector<std::u16string> split = itemtext::Split(value, u"|");
        int32_t id = 0;
        // A record with an unreadable id is logged and passed over. The length is checked only
        // after the id matches, so short records of other goods do not stop the search.
        if (!StrictWhole32(split[0], id, procedure, module) || id != goodsId) continue;
        if (static_cast<int>(split.size()) < kGoodsFieldCount) return GoodsLookup::Short;
        fields = std::move(split);
        return GoodsLookup::Found;
    }
    return GoodsLookup::NotFound;
}

std::u16string GoodsDescription(const std::vector<std::u16string>& fields) {
    if (static_cast<int>(fields.size()) < kGoodsFieldCount) return {};
    // The check above guarantees six fields, so begin() + 5 is valid; "7|a|b|c|d|x|y" gives "x|y".
    std::vector<std::u16string> rest(fields.begin() + 5, fields.end());
    return itemtext::Join(rest, u"|");
}

std::u16string QualityColourTag(clsIniFile& ini, std::u16string_view qualityKey) {
    if (qualityKey.empty()) return kDefaultColourTag;
    const std::u16string value = ini.GetIniKey(kQualitySection, qualityKey);
    if (value.empty()) return kDefaultColourTag;
    const std::vector<std::u16string> split = itemtext::Split(value, u"|");
    return split.size() == 2 ? split[1] : std::u16string(kDefaultColourTag);
}

bool SplitOfferDetails(std::u16string_view list, std::vector<OfferDetail>& details) {
    details.clear();
    for (const std::u16string& entry : itemtext::Split(list, u";")) {
        const std::vector<std::u16string> pair = itemtext::Split(entry, u":");
        if (pair.size() != 2) return false;
        OfferDetail d;
        // An id without a usable number stays 0 and its entry is still kept.
        LenientWhole32(pair[0], d.goodsId);
        d.count = pair[1];
        details.push_back(std::move(d));
    }
    return true;
}

}  // namespace ItemsIni
