#include "tools/patchpack/PatchPackWriter.h"

#include <fstream>
#include <map>
#include <stdexcept>

#include "launcher/Mod_AutoRelease.h"
#include "launcher/QrxCodec.h"
#include "platform/text/TextCodec.h"

namespace patchpack {

namespace {

constexpr size_t kStub = static_cast<size_t>(Mod_AutoRelease::kStubSize);
constexpr size_t kTable = static_cast<size_t>(Mod_AutoRelease::kTableSize);
constexpr size_t kSlot = static_cast<size_t>(Mod_AutoRelease::kSlotSize);

std::string StoredName(const Member& m) { return m.compress ? m.target + ".xxx" : m.target; }
std::string StoredBytes(const Member& m, const Faults& f) {
    if (!m.compress) return m.bytes;
    std::string bytes = qrx::Compress(m.bytes);
    bytes[3] = static_cast<char>(f.qrxHeadSize & 0xFF);
    bytes[4] = static_cast<char>((f.qrxHeadSize >> 8) & 0xFF);
    return bytes;
}

void Section(std::string& out, const char* name, const std::vector<std::string>& entries, const Faults& f) {
    const auto count = f.counts.find(name);
    if (entries.empty() && count == f.counts.end()) return;
    const std::string num = count != f.counts.end() ? count->second : std::to_string(entries.size());
    out += std::string("[") + name + "]\r\nnum=" + num + "\r\n";
    for (size_t i = 0; i < entries.size(); ++i) out += std::to_string(i + 1) + "=" + entries[i] + "\r\n";
}

}  // namespace

std::string TableText(const Contents& contents) {
    std::string t = "[version]\r\nver=" + contents.version + "\r\npath=" + contents.path + "\r\n";
    const Faults& f = contents.faults;
    std::vector<std::string> names, lengths;
    for (const auto& m : contents.files) {
        names.push_back(StoredName(m));
        const auto given = f.lengths.find(names.size());
        lengths.push_back(given != f.lengths.end() ? given->second : std::to_string(StoredBytes(m, f).size()));
    }
    Section(t, "file", names, f);
    if (!lengths.empty() && !f.noFilelong) {
        t += "[filelong]\r\n";
        for (size_t i = 0; i < lengths.size(); ++i) t += std::to_string(i + 1) + "=" + lengths[i] + "\r\n";
    }
    Section(t, "folder", contents.folders, f);
    Section(t, "reggame", contents.reggame, f);
    Section(t, "regsys", contents.regsys, f);
    Section(t, "kill", contents.kills, f);
    std::string last;
    for (const auto& [section, kv] : contents.extra) {
        if (section != last) t += "[" + section + "]\r\n";
        last = section;
        t += kv.first + "=" + kv.second + "\r\n";
    }
    return t;
}

namespace {

std::string MemberData(const Contents& contents) {
    std::string data;
    for (const auto& m : contents.files) {
        const std::string bytes = StoredBytes(m, contents.faults);
        data += bytes;
        data.resize(data.size() + (kSlot - bytes.size() % kSlot), '\0');
    }
    return data;
}

}  // namespace

std::string Build(const Contents& contents) {
    std::string package(kStub, '\0');
    package.replace(0, std::min(contents.stub.size(), kStub), contents.stub.substr(0, kStub));
    const std::string table = platform::text::Utf8ToGbk(TableText(contents));
    if (table.size() > kTable) throw std::runtime_error("the file table does not fit 102400 bytes");
    package += table;
    package.resize(kStub + kTable, contents.faults.tableFill);
    package += MemberData(contents);
    if (contents.faults.cutTo >= 0 && static_cast<size_t>(contents.faults.cutTo) < package.size()) {
        package.resize(static_cast<size_t>(contents.faults.cutTo));
    }
    return package;
}

std::string FuzzSeed(const Contents& contents) {
    const std::string table = platform::text::Utf8ToGbk(TableText(contents));
    if (table.size() >= 0xFFFF) throw std::runtime_error("the file table is too long for a seed");
    auto put = [](std::string& out, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string seed;
    const Faults& f = contents.faults;
    if (f.tableFill != '\0' || f.cutTo >= 0) {
        put(seed, 0xFFFF, 2);
        put(seed, table.size(), 2);
        seed += f.tableFill;
        put(seed, f.cutTo >= 0 ? static_cast<uint64_t>(f.cutTo) : 0xFFFFFFFFu, 4);
    } else {
        put(seed, table.size(), 2);
    }
    return seed + table + MemberData(contents);
}

bool Write(const Contents& contents, const std::string& file) {
    const std::string bytes = Build(contents);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

}  // namespace patchpack
