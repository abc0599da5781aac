/*
 * Builds mini-map test input in memory: pictures are encoded as JPEG bytes, then packed into
 * section 3 of a map's content. The section is a 16-byte head (scale, width, height, two offsets)
 * followed by the pictures, each behind its own 4-byte length. Offsets and lengths can be
 * overridden one by one, which is how tests damage a section that is otherwise sound.
 */
#include "tests/engine/screen/MiniMapFiles.h"

#include <FreeImage.h>

#include <cstring>

namespace quillon::test {

std::vector<uint8_t> MakeJpeg(int w, int h, uint32_t top, uint32_t bottom) {
    FIBITMAP* bitmap = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        // FreeImage rows run bottom-up: scan line h - 1 is the top row.
        const uint32_t c = (h - 1 - y) < h / 2 ? top : bottom;
        BYTE* line = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < w; ++x) {
            line[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(c >> 16);
            line[x * 3 + FI_RGBA_GREEN] = static_cast<BYTE>(c >> 8);
            line[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>(c);
        }
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, JPEG_QUALITYSUPERB);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    // The acquired pointer refers to the stream's own buffer, so the bytes are copied before the
    // stream is closed.
    std::vector<uint8_t> bytes(data, data + size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return bytes;
}

namespace {

// Writes low byte first into four bytes that must already exist; the unsigned cast keeps the
// shifts well defined for negative test values.
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace

MapContent MapWithMiniMap(const MiniMapLayout& layout) {
    MapContent content;
    const int32_t at = SectionFileOffset(content, 3);  // the walk flags come first, then section 3
    std::vector<uint8_t> body(16, 0);
    std::memcpy(body.data(), &layout.scale, 4);
    body[4] = static_cast<uint8_t>(layout.width);
    body[5] = static_cast<uint8_t>(static_cast<uint16_t>(layout.width) >> 8);
    body[6] = static_cast<uint8_t>(layout.height);
    body[7] = static_cast<uint8_t>(static_cast<uint16_t>(layout.height) >> 8);
    int32_t imageAt = 0, wholeAt = 0;
    // Returns the one-based file offset of the length field, or 0 for an empty picture. The first
    // picture lands right after the head, at `at` + 16 + 1.
    auto append = [&](const std::vector<uint8_t>& image, int32_t length) -> int32_t {
        if (image.empty()) return 0;
        const int32_t where = at + static_cast<int32_t>(body.size()) + 1;
        body.resize(body.size() + 4);
        Put32(body, body.size() - 4, length == kKeep ? static_cast<int32_t>(image.size()) : length);
        body.insert(body.end(), image.begin(), image.end());
        return where;
    };
    imageAt = append(layout.image, layout.imageLength);
    wholeAt = append(layout.whole, layout.wholeLength);
    // The offsets are filled in last because they are known only once the pictures have been
    // appended.
    Put32(body, 8, layout.imageOffset == kKeep ? imageAt : layout.imageOffset);
    Put32(body, 12, layout.wholeOffset == kKeep ? wholeAt : layout.wholeOffset);
    content.sectionData[3] = std::move(body);
    return content;
}

}  // namespace quillon::test
