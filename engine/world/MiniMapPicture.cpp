/*
 * Reads the small fixed record that describes a mini map, and decodes the JPEG pictures its
 * offsets lead to. ReadMiniMapSection supplies the one-based offsets that ReadMapJpeg expects.
 */
#include "engine/world/MiniMapPicture.h"

#include <FreeImage.h>

#include <cstring>
#include <vector>

#include "engine/world/MapFileCursor.h"
#include "engine/world/MapFileHeader.h"
#include "platform/gfx/BitmapLoader.h"

namespace quillon {

bool ReadMiniMapSection(std::FILE* file, int64_t offset, MiniMapSection& out) {
    // Reset first, so that after a failed read the caller finds zeros and no old values.
    out = MiniMapSection{};
    if (!file) return false;
    MapFileCursor in(file);
    uint8_t raw[16];
    if (!in.Seek(offset) || !in.ReadBytes(raw, sizeof raw)) return false;
    std::memcpy(&out.scale, raw, 4);
    out.width = static_cast<int16_t>(MapFileHeader::U16(raw + 4));
    out.height = static_cast<int16_t>(MapFileHeader::U16(raw + 6));
    out.imageOffset = static_cast<int32_t>(MapFileHeader::U32(raw + 8));
    out.wholeOffset = static_cast<int32_t>(MapFileHeader::U32(raw + 12));
    return true;
}

FIBITMAP* ReadMapJpeg(std::FILE* file, int32_t offset) {
    if (!file || offset <= 0) return nullptr;
    MapFileCursor in(file);
    int32_t length = 0;
    if (!in.Seek(static_cast<int64_t>(offset) - 1) || !in.ReadI32(length) || !in.Fits(length, 1) || length == 0)
        return nullptr;
    // By now Fits has held the length against the file, so a damaged length cannot ask for a huge
    // buffer.
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (!in.ReadBytes(bytes.data(), length)) return nullptr;
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (!memory) return nullptr;
    // The picture's size is checked from its header before any pixel memory is taken.
    FIBITMAP* bitmap = platform::gfx::LoadBitmapFromMemory(FIF_JPEG, memory);
    // The memory stream reads straight from bytes, so it is closed while that vector still lives.
    FreeImage_CloseMemory(memory);
    return bitmap;
}

}  // namespace quillon
