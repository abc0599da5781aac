/*
 * Assembles a patch package in memory from a list of members and table entries. Stored first turns
 * the members into their final bytes, because Table lists the stored lengths; MemberData then lays
 * out the same bytes in the same order. Build joins stub, table and members, and Write saves the
 * result, while FuzzSeed packs table and members into a compact form without the stub. The
 * deliberate faults are applied along the way, each at the step it concerns.
 */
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
// Bytes 3 and 4 of the compressed data are overwritten with the head size, low byte first: 12
// becomes 0C 00. An uncompressed member passes through untouched.
std::string StoredBytes(const Member& m, const Faults& f) {
    if (!m.compress) return m.bytes;
    std::string bytes = qrx::Compress(m.bytes);
    bytes[3] = static_cast<char>(f.qrxHeadSize & 0xFF);
    bytes[4] = static_cast<char>((f.qrxHeadSize >> 8) & 0xFF);
    return bytes;
}

// An empty list leaves the section out, unless a count fault asks for it. That fault's text
// replaces the real number as it stands, so it need not match the entries, which are numbered from
// 1.
void Section(std::string& out, const char* name, const std::vector<std::string>& entries, const Faults& f) {
    const auto count = f.counts.find(name);
    if (entries.empty() && count == f.counts.end()) return;
    const std::string num = count != f.counts.end() ? count->second : std::to_string(entries.size());
    out += std::string("[") + name + "]\r\nnum=" + num + "\r\n";
    for (size_t i = 0; i < entries.size(); ++i) out += std::to_string(i + 1) + "=" + entries[i] + "\r\n";
}

}  // namespace

namespace {

// Each member as stored (compressed once, however often it is used), telling `progress` of the
// large ones first.
std::vector<std::string> Stored(const Contents& contents, const Progress& progress) {
    // Index i here matches contents.files[i]; Table relies on that when it pairs names with
    // lengths.
    std::vector<std::string> stored;
    for (const auto& m : contents.files) {
        if (progress && m.bytes.size() >= kProgressBytes) {
            progress((m.compress ? "compressing " : "adding ") + m.target + " (" +
                     std::to_string(m.bytes.size() >> 20) + " MB)");
        }
        stored.push_back(StoredBytes(m, contents.faults));
    }
    return stored;
}

std::string Table(const Contents& contents, const std::vector<std::string>& stored) {
    std::string t = "[version]\r\nver=" + contents.version + "\r\npath=" + contents.path + "\r\n";
    const Faults& f = contents.faults;
    std::vector<std::string> names, lengths;
    for (size_t i = 0; i < contents.files.size(); ++i) {
        names.push_back(StoredName(contents.files[i]));
        // The name was just added, so names.size() is the member's number counted from 1, as the
        // fault map has it.
        const auto given = f.lengths.find(names.size());
        lengths.push_back(given != f.lengths.end() ? given->second : std::to_string(stored[i].size()));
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
    // A header is written whenever the section differs from the line before. Lines of sections A,
    // B, A thus produce the header of A twice.
    for (const auto& [section, kv] : contents.extra) {
        if (section != last) t += "[" + section + "]\r\n";
        last = section;
        t += kv.first + "=" + kv.second + "\r\n";
    }
    return t;
}

std::string MemberData(const std::vector<std::string>& stored) {
    std::string data;
    for (const auto& bytes : stored) {
        data += bytes;
        // At least one zero byte always follows a member, so an exact fit takes another slot: 1500
        // bytes fill 2048, 1024 also fill 2048, and an empty member fills 1024.
        data.resize(data.size() + (kSlot - bytes.size() % kSlot), '\0');
    }
    return data;
}

}  // namespace

// The lengths in the table need the stored bytes, so even the text alone means compressing the
// members marked for it.
std::string TableText(const Contents& contents) { return Table(contents, Stored(contents, {})); }

std::string Build(const Contents& contents, const Progress& progress) {
    const std::vector<std::string> stored = Stored(contents, progress);
    std::string package(kStub, '\0');
    package.replace(0, std::min(contents.stub.size(), kStub), contents.stub.substr(0, kStub));
    const std::string table = platform::text::Utf8ToGbk(Table(contents, stored));
    // Measured after the conversion, since GBK and UTF-8 lengths differ. A table of exactly 102400
    // bytes passes and leaves no padding.
    if (table.size() > kTable) throw std::runtime_error("the file table does not fit 102400 bytes");
    package += table;
    package.resize(kStub + kTable, contents.faults.tableFill);
    package += MemberData(stored);
    // A cut at or beyond the package's size changes nothing; it never lengthens the package.
    if (contents.faults.cutTo >= 0 && static_cast<size_t>(contents.faults.cutTo) < package.size()) {
        package.resize(static_cast<size_t>(contents.faults.cutTo));
    }
    return package;
}

std::string FuzzSeed(const Contents& contents) {
    const std::vector<std::string> stored = Stored(contents, {});
    const std::string table = platform::text::Utf8ToGbk(Table(contents, stored));
    // A length of 0xFFFF would read as the marker of the long form, so the longest table allowed
    // is 65534 bytes.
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
    return seed + table + MemberData(stored);
}

bool Write(const Contents& contents, const std::string& file, const Progress& progress) {
    // Building comes before opening the file, so a table that does not fit throws while an
    // existing file is still untouched.
    const std::string bytes = Build(contents, progress);
    if (progress && bytes.size() >= kProgressBytes)
        progress("writing " + file + " (" + std::to_string(bytes.size() >> 20) + " MB)");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

}  // namespace patchpack
