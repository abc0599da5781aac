// The two windows filled from the goods and prize tables: the exchange window's page of offers
// (items.ini [实物]) and the ranking rewards table (award.ini [排名奖励1]).
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GetInfo.h"
#include "client/ItemsIni.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/clsIniFile.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_GetInfo {

namespace showtext = platform::text;

namespace {

constexpr char kShowModule[] = "Mod_GetInfo";
constexpr char16_t kOfferSection[] = u"\u5b9e\u7269";              // 实物
constexpr char16_t kRankSection[] = u"\u6392\u540d\u5956\u52b11";  // 排名奖励1
constexpr int kOfferSlots = 8;
// An offer shows at most this many detail lines (two labels per slot).
constexpr size_t kOfferDetailLines = 2;
// Stands for "no goods-5 column" in the title list's Zorder; rows start with the same number as
// their key.
constexpr int16_t kNoShare = 9999;
constexpr uint32_t kRankColour = 16776960;  // &HFFFF00
constexpr uint32_t kOwnColour = 0xFFFFFFFFu;

// One slot's controls, emptied.
void ClearOfferSlot(Mod_Form::FormRecord& form, int slot) {
    platform::sys::Trap("initExchangDisplay", kShowModule, [&] { form.Pictures(slot).SetVisible(toolkit::kFalse); });
    // Name label, then the two detail labels: slot 1 has 2, 11 and 12, slot 8 has 9, 25 and 26.
    // Each is trapped by itself, so a failing control does not keep the others from being emptied.
    for (int label : {slot + 1, 2 * slot + 9, 2 * slot + 10})
        platform::sys::Trap("initExchangDisplay", kShowModule, [&] { form.Labels(label).Setcaption(u""); });
}

void ShowOfferPicture(Mod_Form::FormRecord& form, int slot, int32_t goodsId) {
    platform::sys::Trap("initExchangDisplay", kShowModule, [&] {
        const mod_QuillonEx::EnginePictureSet set = mod_QuillonEx::GetPictureTextures(7, goodsId);
        // Leaves the lambda before Textures[0] is touched; the picture then stays hidden, as
        // ClearOfferSlot left it.
        if (set.Textures.empty()) throw platform::sys::VbError(platform::sys::err::kSubscript, "no picture");
        auto& picture = form.Pictures(slot);
        picture.LoadFromTexture(set.Textures[0], static_cast<int32_t>(set.Width[0]), static_cast<int32_t>(set.Height[0]), 0,
                                0);
        picture.Setcanmove(toolkit::kFalse);
        picture.SetVisible(toolkit::kTrue);
    });
}

// Writes one offer record into `slot`; false when its detail list is bad (the slot is then
// written again by the next record).
bool ShowOffer(Mod_Form::FormRecord& form, int slot, const std::vector<std::u16string>& fields) {
    platform::sys::Trap("initExchangDisplay", kShowModule, [&] { form.Labels(slot + 1).Setcaption(fields[1]); });
    int32_t goodsId = 0;
    ItemsIni::LenientWhole32(fields[0], goodsId);
    ShowOfferPicture(form, slot, goodsId);
    std::vector<ItemsIni::OfferDetail> details;
    const bool good = ItemsIni::SplitOfferDetails(fields[2], details);
    // A third line would land on label 2 * slot + 11, the first detail label of the next slot, and
    // for slot 8 on label 27, the page text. Extra lines are therefore logged and cut.
    if (details.size() > kOfferDetailLines) {
        Mod_Game::LogDebug(u"\u5151\u6362\u8bb0\u5f55\u660e\u7ec6\u8d85\u8fc7\u4e24\u884c: " + fields[0]);
        details.resize(kOfferDetailLines);
    }
    for (size_t v = 0; v < details.size(); ++v) {
        std::u16string unit;
        const std::u16string line = GetGoodsName(details[v].goodsId, 1, unit) + details[v].count + unit;
        // Slot 3 writes its lines to labels 15 and 16.
        const int label = 2 * slot + 9 + static_cast<int>(v);
        platform::sys::Trap("initExchangDisplay", kShowModule, [&] { form.Labels(label).Setcaption(line); });
    }
    return good;
}

}  // namespace

void initExchangDisplay(int16_t page) {
    const int16_t window = Mod_CreateForm::FormNames.ExchangDisplay;
    if (window == 0 || page <= 0) return;
    Mod_Form::FormRecord& form = Mod_Form::Forms(window);
    // Emptied before the file is looked at, so a missing items.ini or a page past the end shows
    // blank slots and not the previous page.
    for (int slot = 1; slot <= kOfferSlots; ++slot) ClearOfferSlot(form, slot);
    // Key of the page's first offer: page 3 starts at (3 - 1) * 8 + 1 = 17. The 32-bit arithmetic
    // keeps high page numbers from overflowing.
    const int32_t first = (int32_t{page} - 1) * kOfferSlots + 1;
    form.DxForm().SetTag(showtext::CStr(page));
    const std::string path = Mod_Game::HallIniPath + "items.ini";
    if (!platform::sys::FileExists(path)) return;
    clsIniFile ini;
    ini.SetINIFileName(showtext::FromUtf8(path));
    int16_t total = 0;
    ItemsIni::LenientWhole16(ini.GetIniKey(kOfferSection, u"num"), total);
    if (total == 0) return;
    // Rounded up: 17 offers give 2 full pages and one more for the rest, so 3.
    const int32_t pages = total / kOfferSlots + (total % kOfferSlots != 0 ? 1 : 0);
    platform::sys::Trap("initExchangDisplay", kShowModule, [&] {
        form.Buttons(3).SetTag(showtext::CStr(total));
        form.Buttons(4).SetTag(showtext::CStr(pages));
    });
    platform::sys::Trap("initExchangDisplay", kShowModule, [&] {
        form.Labels(27).Setcaption(showtext::CStr(page) + u"/" + showtext::CStr(pages));
    });
    int slot = 1;
    // Runs on to the last offer, not just eight keys: records that are empty, too short or bad
    // take no slot, and later ones move up to fill the page.
    for (int32_t k = first; k <= total && slot <= kOfferSlots; ++k) {
        const std::u16string value = showtext::Trim(ini.GetIniKey(kOfferSection, showtext::CStr(k)));
        if (value.empty()) continue;
        const std::vector<std::u16string> fields = showtext::Split(value, u"|");
        // ShowOffer reads fields 0 to 2 without checking, so shorter records must stop here.
        if (fields.size() < 3) continue;
        if (ShowOffer(form, slot, fields)) ++slot;
    }
}

namespace {

// The filling of the ranking table: the working tables of one call.
class RankTable {
public:
    // Works on list boxes the caller has just cleared. Columns must run first and succeed, because
    // Row looks up its columns and colours in the tables filled there.
    RankTable(toolkit::UI_clsListBox& titles, toolkit::UI_clsListBox& prizes) : titles_(titles), prizes_(prizes) {}

    // The title row from the column line; false when a goods descriptor ends the build.
    bool Columns(const std::vector<std::u16string>& descriptors) {
        // Entry 0 is the colour of the rank column; each descriptor then adds exactly one entry,
        // so the index equals the column number.
        colours_.assign(1, kRankColour);
        // Entry 0 is reserved for the gold column, as goods ids in this table start at 1.
        columnOf_.assign(1, 0);
        hasGold_ = false;
        titles_.SetZorder(kNoShare);
        titles_.add(u"", 0, u"", kOwnColour);
        titles_.AddColumnText(1, 0, u"\u540d\u6b21", 0);  // 名次
        std::u16string titleKey;
        // Column 0 holds the rank, so the descriptors count from 1.
        int16_t c = 1;
        for (const std::u16string& d : descriptors) {
            if (!d.empty() && d[0] == u'g') {
                // "g;255" gives colour 255: the text from the third character on.
                colours_.push_back(Colour(showtext::Mid(d, 3)));
                titles_.AddColumnText(1, c, u"\u91d1\u5e01", 0);  // 金币
                columnOf_[0] = c;
                hasGold_ = true;
                // Gold has no unit word but still takes its place in the key, so that the part
                // after the c-th "|" belongs to column c.
                titleKey += u"|";
            } else {
                // "7;255" is goods 7 in colour 255; without a ";" the whole text is the id and the
                // colour is 0.
                const int32_t p = showtext::InStr(d, u";");
                colours_.push_back(p > 0 ? Colour(showtext::Mid(d, p + 1)) : 0);
                int32_t id = 0;
                ItemsIni::LenientWhole32(p > 0 ? showtext::Left(d, p - 1) : d, id);
                // The title columns added so far stay, but the key is not set and the caller adds
                // no prize rows.
                if (id == 0) return false;
                // Tells readers of the list which column holds goods 5; otherwise kNoShare
                // remains.
                if (id == 5) titles_.SetZorder(c);
                std::u16string unit;
                titles_.AddColumnText(1, c, GetGoodsName(id, 1, unit), 0);
                titleKey += u"|" + unit;
                // Grows the table up to the id, new entries being 0 for "no column". An id listed
                // twice keeps its later column.
                if (id > 0) {
                    if (static_cast<size_t>(id) >= columnOf_.size()) columnOf_.resize(static_cast<size_t>(id) + 1, 0);
                    columnOf_[static_cast<size_t>(id)] = c;
                }
            }
            ++c;
        }
        titles_.SetItemKey(1, titleKey);
        return true;
    }

    // Ranking row `r` from its line; false when the line ends the build.
    bool Row(int16_t r, const std::u16string& line) {
        // Added before the line is tested, so a missing line still leaves one blank row with the
        // key "9999" before the build ends.
        prizes_.add(u"", 0, u"9999", kOwnColour);
        if (line.empty()) return false;
        const std::vector<std::u16string> fields = showtext::Split(line, u"|");
        const double rank = showtext::Val(showtext::Trim(fields[0]));
        // Ranks 1 and 2 get their titles; other labels appear as the file has them.
        const std::u16string label = rank == 1 ? u"\u51a0\u519b" : rank == 2 ? u"\u4e9a\u519b" : fields[0];  // 冠军 亚军
        prizes_.AddColumnText(r, 0, label, colours_[0]);
        for (size_t f = 1; f < fields.size(); ++f) {
            const std::u16string& cell = fields[f];
            if (cell.empty()) continue;
            if (cell[0] == u'g') {
                // Without a gold column columnOf_[0] is 0, and the amount would be written into
                // the rank column.
                if (!hasGold_) {
                    Skipped(r, cell);
                    continue;
                }
                Put(r, columnOf_[0], showtext::Mid(cell, 2));
            } else if (cell[0] == u'i') {
                // Taking "i7r2n50": "r" is at 3 and "n" at 5, so the id is "7" and the value "50";
                // what stands between "r" and "n" is not used. LCase lets R and N be capitals,
                // while the leading i must be small.
                const int32_t rAt = showtext::InStr(2, showtext::LCase(cell), u"r");
                // A cell without "r" ends the whole table, whereas one without "n" is merely
                // passed over.
                if (rAt == 0) return false;
                const int32_t nAt = showtext::InStr(rAt + 1, showtext::LCase(cell), u"n");
                if (nAt == 0) continue;
                int32_t id = 0;
                ItemsIni::LenientWhole32(showtext::Mid(cell, 2, rAt - 2), id);
                if (id < 1) return false;
                // The size test must come first, since the table reaches only as far as the
                // highest id listed.
                if (static_cast<size_t>(id) >= columnOf_.size() || columnOf_[static_cast<size_t>(id)] == 0) {
                    Skipped(r, cell);
                    continue;
                }
                const int16_t column = columnOf_[static_cast<size_t>(id)];
                const std::u16string value = showtext::Trim(showtext::Mid(cell, nAt + 1));
                // Goods 5 is a share whose amount is not known here: the cell shows a placeholder
                // and the factor goes into the row key. "0.00" means no share and is stored as
                // "0", distinct from the "9999" of a row without such a cell.
                if (id == 5) {
                    if (value == u"0.00") {
                        prizes_.SetItemKey(r, u"0");
                        Put(r, column, u"--");
                    } else {
                        Put(r, column, u"\u5f85\u5b9a");  // 待定
                        prizes_.SetItemKey(r, value);
                    }
                } else {
                    int32_t amount = 0;
                    ItemsIni::LenientWhole32(value, amount);
                    Put(r, column, amount == 0 ? std::u16string(u"--") : showtext::CStr(amount));
                }
            }
        }
        return true;
    }

private:
    // A negative number wraps to the unsigned value, so -1 becomes 0xFFFFFFFF, the same as
    // kOwnColour.
    static uint32_t Colour(std::u16string_view text) {
        int32_t v = 0;
        ItemsIni::LenientWhole32(text, v);
        return static_cast<uint32_t>(v);
    }
    // Trapped per cell, so one that fails leaves the rest of the row to be filled. `column` must
    // come from columnOf_, which keeps the index inside colours_.
    void Put(int16_t r, int16_t column, const std::u16string& text) {
        platform::sys::Trap("initSortPrizeDeail", kShowModule,
                            [&] { prizes_.AddColumnText(r, column, text, colours_[static_cast<size_t>(column)]); });
    }
    // A cell of a column the column line does not list is left out.
    static void Skipped(int16_t r, const std::u16string& cell) {
        Mod_Game::LogDebug(u"\u6392\u540d\u5956\u52b1\u65e0\u5bf9\u5e94\u5217: " + showtext::CStr(r) + u" " + cell);
    }

    toolkit::UI_clsListBox& titles_;
    toolkit::UI_clsListBox& prizes_;
    // Text colour by column number.
    std::vector<uint32_t> colours_;
    // Column number by goods id, with 0 for a goods that has no column.
    std::vector<int16_t> columnOf_;
    bool hasGold_ = false;
};

}  // namespace

void initSortPrizeDeail() {
    const std::string path = Mod_Game::GameIniPath + "award.ini";
    const int16_t window = Mod_CreateForm::FormNames.SortReward;
    // Tested before anything is cleared, so without the file or the window the lists are not
    // touched.
    if (!platform::sys::FileExists(path) || window == 0) return;
    platform::sys::Trap("initSortPrizeDeail", kShowModule, [&] {
        Mod_Form::FormRecord& form = Mod_Form::Forms(window);
        auto& titles = form.ListBoxes(1);
        auto& prizes = form.ListBoxes(2);
        // Row numbers are counted from 1 below, which matches the lists only when they start
        // empty.
        titles.Clear();
        prizes.Clear();
        clsIniFile ini;
        ini.SetINIFileName(showtext::FromUtf8(path));
        int16_t n = 0;
        ItemsIni::LenientWhole16(ini.GetIniKey(kRankSection, u"num"), n);
        const std::u16string columnLine = showtext::Trim(ini.GetIniKey(kRankSection, u"0"));
        if (columnLine.empty() || n <= 0) return;
        RankTable table(titles, prizes);
        if (!table.Columns(showtext::Split(columnLine, u"|"))) return;
        // `r` is both the ini key and the list row. Row adds exactly one row per call, so the two
        // stay in step; the first false leaves the rows built so far.
        for (int16_t r = 1; r <= n; ++r)
            if (!table.Row(r, showtext::Trim(ini.GetIniKey(kRankSection, showtext::CStr(r))))) return;
    });
}

}  // namespace Mod_GetInfo
