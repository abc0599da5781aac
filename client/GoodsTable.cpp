// The goods texts of items.ini. The records "1".."num" of [道具] up to the first empty one and
// the lines of [品质] are parsed at once and kept while the file keeps its size and time; a file
// changed within the last seconds is parsed again at every call, since file times are coarse
// and two changes of equal size inside one tick would otherwise look alike.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "client/ItemsIni.h"
#include "platform/system/Files.h"
#include "platform/system/IniDocument.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace ItemsIni {

namespace {

namespace fs = std::filesystem;
namespace tabletext = platform::text;

constexpr char kGoodsSectionGbk[] = "\xb5\xc0\xbe\xdf";    // 道具
constexpr char kQualitySectionGbk[] = "\xc6\xb7\xd6\xca";  // 品质
constexpr size_t kValueBytes = 2047;  // what one read of the INI class returns at most
constexpr auto kSettled = std::chrono::seconds(2);

struct GoodsTable {
    // Records from 1 (entry 0 unused), split at "|"; an id's first record by its index.
    std::vector<std::vector<std::u16string>> records{{}};
    std::unordered_map<int32_t, size_t> firstOfId;
    std::unordered_map<std::u16string, std::u16string> qualities;  // key -> value as read
    bool gap = false;  // an empty record before "num" ended the table
};

struct KeptTable {
    uintmax_t size = 0;
    fs::file_time_type time{};
    std::shared_ptr<const GoodsTable> table;
};

std::mutex g_tableMutex;
std::unordered_map<std::string, KeptTable> g_tables;

// A value as the INI class reads it: its first 2047 bytes, blanks around it removed.
std::u16string ReadValue(const platform::sys::IniDocument& doc, std::string_view section, std::string_view key) {
    const std::optional<std::string> v = doc.Value(section, key);
    if (!v) return {};
    std::u16string text = tabletext::Trim(tabletext::FromGbk(platform::sys::IniDocument::CutGbk(*v, kValueBytes)));
    std::u16string clean;
    clean.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\0') clean += c;
    return clean;
}

std::shared_ptr<const GoodsTable> Parse(const std::string& path, const char* procedure, const char* module) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const platform::sys::IniDocument doc = platform::sys::IniDocument::Parse(bytes.str());
    auto table = std::make_shared<GoodsTable>();
    int16_t n = 0;
    LenientWhole16(ReadValue(doc, kGoodsSectionGbk, "num"), n);
    for (int32_t k = 1; k <= n; ++k) {
        std::u16string value = ReadValue(doc, kGoodsSectionGbk, std::to_string(k));
        if (value.empty()) {  // a gap ends the table
            table->gap = true;
            break;
        }
        std::vector<std::u16string> fields = tabletext::Split(value, u"|");
        int32_t id = 0;
        if (StrictWhole32(fields[0], id, procedure, module)) table->firstOfId.emplace(id, table->records.size());
        table->records.push_back(std::move(fields));
    }
    for (const std::string& key : doc.Keys(kQualitySectionGbk))
        table->qualities.emplace(tabletext::FromGbk(key), ReadValue(doc, kQualitySectionGbk, key));
    return table;
}

// The table of the file at `itemsPath`; nothing when the file does not exist.
std::shared_ptr<const GoodsTable> TableOf(const std::string& itemsPath, const char* procedure, const char* module) {
    const std::string path = platform::sys::ResolvePath(itemsPath);
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return nullptr;
    const fs::file_time_type time = fs::last_write_time(path, ec);
    if (ec) return nullptr;
    std::lock_guard<std::mutex> lock(g_tableMutex);
    auto kept = g_tables.find(path);
    if (kept != g_tables.end() && kept->second.size == size && kept->second.time == time) return kept->second.table;
    std::shared_ptr<const GoodsTable> table = Parse(path, procedure, module);
    if (table && time + kSettled < fs::file_time_type::clock::now())
        g_tables[path] = KeptTable{size, time, table};
    else
        g_tables.erase(path);
    return table;
}

// The id's first record: nullptr when there is none or it is short (`found` tells which).
const std::vector<std::u16string>* Record(const GoodsTable& table, int32_t goodsId, GoodsLookup& found) {
    const auto at = table.firstOfId.find(goodsId);
    if (at == table.firstOfId.end()) {
        found = GoodsLookup::NotFound;
        return nullptr;
    }
    const std::vector<std::u16string>& record = table.records[at->second];
    found = static_cast<int>(record.size()) < kGoodsFieldCount ? GoodsLookup::Short : GoodsLookup::Found;
    return found == GoodsLookup::Found ? &record : nullptr;
}

std::u16string ColourTag(const GoodsTable& table, const std::u16string& qualityKey) {
    if (qualityKey.empty()) return kDefaultColourTag;
    const auto at = table.qualities.find(qualityKey);
    if (at == table.qualities.end() || at->second.empty()) return kDefaultColourTag;
    const std::vector<std::u16string> parts = tabletext::Split(at->second, u"|");
    return parts.size() == 2 ? parts[1] : std::u16string(kDefaultColourTag);
}

}  // namespace

void GoodsInfo(const std::string& itemsPath, int32_t goodsId, std::vector<std::u16string>& info, const char* module) {
    for (auto& text : info) text.clear();
    if (info.size() < 5) return;
    const std::shared_ptr<const GoodsTable> table = TableOf(itemsPath, "GetGoodsInfo", module);
    if (!table) return;
    GoodsLookup found = GoodsLookup::NotFound;
    const std::vector<std::u16string>* record = Record(*table, goodsId, found);
    // A short record, and a gap in the numbering before the id is met, end the search with
    // nothing built.
    if (found == GoodsLookup::Short || (!record && table->gap)) return;
    std::u16string name, description, qualityKey;
    if (record) {
        for (size_t i = 0; i < 4; ++i) info[i] = (*record)[i];
        name = (*record)[1];
        qualityKey = (*record)[3];
        description = GoodsDescription(*record);
    }
    info[4] = ColourTag(*table, qualityKey) + u"<s:10>" + name + u"</s></c>" + description;
}

std::u16string GoodsName(const std::string& itemsPath, int32_t goodsId, const char* module, std::u16string* unit) {
    if (unit) unit->clear();
    const std::shared_ptr<const GoodsTable> table = TableOf(itemsPath, "GetGoodsName", module);
    if (!table) return kUnknownGoodsName;
    GoodsLookup found = GoodsLookup::NotFound;
    const std::vector<std::u16string>* record = Record(*table, goodsId, found);
    if (!record) return kUnknownGoodsName;
    if (unit) *unit = (*record)[4];
    return (*record)[1];
}

}  // namespace ItemsIni
