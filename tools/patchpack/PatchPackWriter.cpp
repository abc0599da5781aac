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
std::string StoredBytes(const Member& m) { return m.compress ? qrx::Compress(m.bytes) : m.bytes; }

void Section(std::string& out, const char* name, const std::vector<std::string>& entries) {
    if (entries.empty()) return;
    out += std::string("[") + name + "]\r\nnum=" + std::to_string(entries.size()) + "\r\n";
    for (size_t i = 0; i < entries.size(); ++i) out += std::to_string(i + 1) + "=" + entries[i] + "\r\n";
}

}  // namespace

std::string TableText(const Contents& contents) {
    std::string t = "[version]\r\nver=" + contents.version + "\r\npath=" + contents.path + "\r\n";
    std::vector<std::string> names, lengths;
    for (const auto& m : contents.files) {
        names.push_back(StoredName(m));
        lengths.push_back(std::to_string(StoredBytes(m).size()));
    }
    Section(t, "file", names);
    if (!lengths.empty()) {
        t += "[filelong]\r\n";
        for (size_t i = 0; i < lengths.size(); ++i) t += std::to_string(i + 1) + "=" + lengths[i] + "\r\n";
    }
    Section(t, "folder", contents.folders);
    Section(t, "reggame", contents.reggame);
    Section(t, "regsys", contents.regsys);
    Section(t, "kill", contents.kills);
    std::string last;
    for (const auto& [section, kv] : contents.extra) {
        if (section != last) t += "[" + section + "]\r\n";
        last = section;
        t += kv.first + "=" + kv.second + "\r\n";
    }
    return t;
}

std::string Build(const Contents& contents) {
    std::string package(kStub, '\0');
    package.replace(0, std::min(contents.stub.size(), kStub), contents.stub.substr(0, kStub));
    const std::string table = platform::text::Utf8ToGbk(TableText(contents));
    if (table.size() > kTable) throw std::runtime_error("the file table does not fit 102400 bytes");
    package += table;
    package.resize(kStub + kTable, '\0');
    for (const auto& m : contents.files) {
        const std::string bytes = StoredBytes(m);
        package += bytes;
        package.resize(package.size() + (kSlot - bytes.size() % kSlot), '\0');
    }
    return package;
}

bool Write(const Contents& contents, const std::string& file) {
    const std::string bytes = Build(contents);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

}  // namespace patchpack
