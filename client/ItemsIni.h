// The platform's goods table items.ini (in its ini folder), read alike by both clients:
//   [道具]  num; "1".."num": id|name|value|quality key|unit word|description (the description
//           may itself hold "|"). The first record of an id wins; an empty value ends the table.
//   [品质]  quality key = name|colour tag (an opening colour tag of the tag markup).
//   [实物]  num; "1".."num": goods id|title|detail list ("id:count;id:count"), the exchange offer.
// Numbers are read either leniently (the leading number of the text, 0 without one) or strictly
// (the whole text must be a number; a failure is logged under the caller's procedure).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/clsIniFile.h"

namespace ItemsIni {

// The colour tag of a quality without a usable line.
inline constexpr char16_t kDefaultColourTag[] = u"</c:255,255,255,255>";
inline constexpr int kGoodsFieldCount = 6;

// The leading number of `s` rounded (halves to even) to a whole number of 16 / 32 bits; false
// (out stays 0) when it does not fit.
bool LenientWhole16(std::u16string_view s, int16_t& out);
bool LenientWhole32(std::u16string_view s, int32_t& out);
// The whole text as a 32-bit number; false, with the failure logged under `procedure` in
// `module`, when it is not one.
bool StrictWhole32(std::u16string_view s, int32_t& out, const char* procedure, const char* module);

enum class GoodsLookup {
    Found,     // `fields` holds the record split at "|" (at least kGoodsFieldCount)
    NotFound,  // no record of the id before the end of the table or an empty value
    Short,     // the id's first record has fewer than kGoodsFieldCount fields
};

// Looks the goods id up in [道具] of the table `ini` points at.
GoodsLookup FindGoods(clsIniFile& ini, int32_t goodsId, std::vector<std::u16string>& fields,
                      const char* procedure, const char* module);

// Fields 5 to the last of a goods record joined again with "|".
std::u16string GoodsDescription(const std::vector<std::u16string>& fields);

// The colour tag of a quality key: the second field of its [品质] line when the line splits into
// exactly two fields, else kDefaultColourTag.
std::u16string QualityColourTag(clsIniFile& ini, std::u16string_view qualityKey);

// One entry of an offer's detail list.
struct OfferDetail {
    int32_t goodsId = 0;
    std::u16string count;  // as written
};

// Splits an offer's detail list at ";" and ":"; false at the first entry that is not exactly
// two fields (the entries before it are in `details`).
bool SplitOfferDetails(std::u16string_view list, std::vector<OfferDetail>& details);

}  // namespace ItemsIni
