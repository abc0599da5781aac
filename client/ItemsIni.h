// The platform's goods table items.ini (in its ini folder), read alike by both clients:
//   [道具]  num; "1".."num": id|name|value|quality key|unit word|description (the description
//           may itself hold "|"). The first record of an id wins; an empty value ends the table.
//   [品质]  quality key = name|colour tag (an opening colour tag of the tag markup).
//   [实物]  num; "1".."num": goods id|title|detail list ("id:count;id:count"), the exchange offer.
// The goods texts (GoodsInfo, GoodsName) look a goods up anew at every call; the table's parse
// is kept while the file's size and time stay the same, so a bag of many goods does not read
// the file once per goods.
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

// ---- the goods texts of both clients, from the items.ini at `itemsPath` (a path of this
// machine; letter case of an existing file ignored). Failures are logged under `module`.

// `info` (GoodsInfo: 0 id, 1 name, 2 picture id, 3 quality key, 4 tooltip) emptied, then, when
// it has at least five elements and the file exists, filled for the id's first record: the
// tooltip is the quality's colour tag, "<s:10>", the name, "</s></c>" and the description. An
// id that no record carries leaves 0-3 empty and gets the tooltip of an empty name; a short
// first record or a gap in the numbering before the id leaves all five empty.
void GoodsInfo(const std::string& itemsPath, int32_t goodsId, std::vector<std::u16string>& info,
               const char* module);

// The goods name, "未知" without the file, the id or a full record; `unit` (when given) gets the
// record's unit word ("" when not found).
std::u16string GoodsName(const std::string& itemsPath, int32_t goodsId, const char* module,
                         std::u16string* unit = nullptr);

inline constexpr char16_t kUnknownGoodsName[] = u"\u672a\u77e5";  // 未知

}  // namespace ItemsIni
