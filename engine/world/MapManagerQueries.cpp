// The map manager's answers to the map family of exports: the name field and extension bytes of
// the loaded map or of any map file, and the remembered path in the manager's work table.
#include <cstdio>
#include <cstring>

#include "engine/world/MapManager.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"

namespace quillon {

namespace {

// The first bytes of the map file at `path` (a client's GBK path, either slash, any case) into a
// zeroed header buffer; false when the file does not open.
bool ReadHeaderOf(const char* path, uint8_t (&header)[MapFileHeader::kSize]) {
    std::memset(header, 0, sizeof header);
    std::FILE* file = std::fopen(platform::sys::ResolvePath(platform::text::GbkToUtf8(path)).c_str(), "rb");
    if (!file) return false;
    const size_t got = std::fread(header, 1, sizeof header, file);
    (void)got;  // a short file leaves the rest of the header zero
    std::fclose(file);
    return true;
}

bool HasPath(const char* path) { return path && path[0] != '\0'; }

}  // namespace

int32_t MapManager::GetMapNameBytes(char* out, const char* path) const {
    char name[16] = {};
    if (HasPath(path)) {
        uint8_t header[MapFileHeader::kSize];
        if (ReadHeaderOf(path, header)) std::memcpy(name, header + 8, sizeof name);
    } else {
        std::memcpy(name, header_.name.data(), sizeof name);
    }
    int32_t count = 0;
    for (char c : name) {
        if (c == '\0') continue;
        if (out) out[count] = c;
        ++count;
    }
    return out ? count : 0;
}

int32_t MapManager::GetMapExtInfo(int32_t index, const char* path) const {
    if (index < 0 || index > 2) return 0;
    if (!HasPath(path)) return header_.ext[static_cast<size_t>(index)];
    uint8_t header[MapFileHeader::kSize];
    if (!ReadHeaderOf(path, header)) return 0;
    return static_cast<int8_t>(header[37 + index]);
}

int32_t MapManager::GetBigPath(QlBlockPoint** out) {
    if (!out) return 0;
    *out = nullptr;
    const std::vector<BlockPoint>& path = pathFinder_.GetRememberedPath();
    const int32_t count = static_cast<int16_t>(path.size());
    if (count <= 0) return 0;
    const size_t n = static_cast<size_t>(count);
    if (n > bigPathTable_.size()) bigPathTable_.assign(n, {});
    for (size_t i = 0; i < n; ++i) bigPathTable_[i] = {path[i].x, path[i].y};
    *out = bigPathTable_.data();
    return count;
}

}  // namespace quillon
