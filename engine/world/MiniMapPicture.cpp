#include "engine/world/MiniMapPicture.h"

#include <FreeImage.h>

#include <cstring>
#include <vector>

#include "platform/gfx/BitmapLoader.h"

namespace quillon {

namespace {

int64_t FileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    return static_cast<int64_t>(std::ftell(file));
}

bool ReadAt(std::FILE* file, int64_t offset, void* to, size_t bytes) {
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(to, 1, bytes, file) == bytes;
}

int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

bool ReadMiniMapSection(std::FILE* file, int64_t offset, MiniMapSection& out) {
    out = MiniMapSection{};
    if (!file || offset < 0) return false;
    const int64_t size = FileSize(file);
    if (size < 0 || offset + 16 > size) return false;
    uint8_t raw[16];
    if (!ReadAt(file, offset, raw, sizeof raw)) return false;
    std::memcpy(&out.scale, raw, 4);
    out.width = static_cast<int16_t>(raw[4] | (raw[5] << 8));
    out.height = static_cast<int16_t>(raw[6] | (raw[7] << 8));
    out.imageOffset = I32(raw + 8);
    out.wholeOffset = I32(raw + 12);
    return true;
}

FIBITMAP* ReadMapJpeg(std::FILE* file, int32_t offset) {
    if (!file || offset <= 0) return nullptr;
    const int64_t size = FileSize(file);
    const int64_t at = static_cast<int64_t>(offset) - 1;
    if (size < 0 || at + 4 > size) return nullptr;
    uint8_t raw[4];
    if (!ReadAt(file, at, raw, sizeof raw)) return nullptr;
    const int32_t length = I32(raw);
    if (length <= 0 || at + 4 + length > size) return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return nullptr;
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (!memory) return nullptr;
    // The picture's size is checked from its header before any pixel memory is taken.
    FIBITMAP* bitmap = platform::gfx::LoadBitmapFromMemory(FIF_JPEG, memory);
    FreeImage_CloseMemory(memory);
    return bitmap;
}

}  // namespace quillon
