/*
 * Builds an image pack in one growing byte vector and prepares the picture pairs that go into it.
 * Positions are not known when their fields are laid down, so WriteActPack reserves those fields
 * and patches them once the data they point to is about to be appended. SplitAlpha turns one
 * picture into the colour and alpha files that a frame carries. Failures are reported differently:
 * the pack writer throws for an unusable name, while SplitAlpha returns false.
 */
#include "tools/uiwriter/ActWriter.h"

#include <FreeImage.h>

#include <cstring>
#include <stdexcept>

#include "tools/uiwriter/GbkText.h"

namespace qx::uiwriter {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Overwrites bytes that must already exist, so the field has to be reserved before it is patched.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Returns an empty vector on failure, which SplitAlpha tests for. The acquired data belongs to the
// memory stream and is therefore copied before the stream is closed.
std::vector<uint8_t> SavePng(FIBITMAP* bitmap) {
    std::vector<uint8_t> bytes;
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (memory && FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (FreeImage_AcquireMemory(memory, &data, &size)) bytes.assign(data, data + size);
    }
    if (memory) FreeImage_CloseMemory(memory);
    return bytes;
}

}  // namespace

std::vector<uint8_t> WriteActPack(const ActPackSpec& spec) {
    std::vector<uint8_t> out(16, 0);
    const std::string name = StrictUtf8ToGbk(spec.name, "pack name");
    // The limit counts GBK bytes, not characters. A longer name would be cut by the resize to 144,
    // which is the 16 head bytes plus the 128-byte name field. A name of exactly 128 bytes leaves
    // no zero after it.
    if (name.size() > 128) throw std::runtime_error("pack name longer than 128 bytes");
    out.insert(out.end(), name.begin(), name.end());
    out.resize(144, 0);
    Put32(out, static_cast<uint32_t>(spec.images.size()));
    const size_t indexAt = out.size();
    out.resize(indexAt + 8 * spec.images.size(), 0);
    for (size_t i = 0; i < spec.images.size(); ++i) {
        const ActImageSpec& image = spec.images[i];
        Set32(out, indexAt + 8 * i, image.key);
        // The current size is the offset of the entry about to be appended, plus 1 for the 1-based
        // position. With two images the index starts at 148 and takes 16 bytes, so the first entry
        // is at offset 164 and is stored as 165.
        Set32(out, indexAt + 8 * i + 4, static_cast<uint32_t>(out.size() + 1));
        out.push_back(image.a);
        out.push_back(image.b);
        out.resize(out.size() + 35, 0);
        const size_t frames = static_cast<size_t>(image.a) * image.b;
        std::vector<size_t> positionFields;
        for (size_t f = 0; f < frames; ++f) {
            // The list wraps around to fill the grid: two frames in a 2 x 3 image are used as 0,
            // 1, 0, 1, 0, 1. When a or b is 0 the loop does not run and the list may be empty.
            const ActFrameSpec& frame = image.frames.at(f % image.frames.size());
            positionFields.push_back(out.size());
            Put32(out, 0);
            // The 9 covers the blob's leading zero byte and its two 4-byte sizes.
            Put32(out, static_cast<uint32_t>(9 + frame.colour.size() + frame.alpha.size()));
            Put16(out, static_cast<uint16_t>(frame.tranX));
            Put16(out, static_cast<uint16_t>(frame.tranY));
            Put16(out, frame.width);
            Put16(out, frame.height);
            Put16(out, 0);
        }
        // A second pass is needed because the frame records of an image must lie together, ahead
        // of its blobs. A repeated frame gets its own copy of the blob each time.
        for (size_t f = 0; f < frames; ++f) {
            const ActFrameSpec& frame = image.frames.at(f % image.frames.size());
            Set32(out, positionFields[f], static_cast<uint32_t>(out.size() + 1));
            out.push_back(0);
            Put32(out, static_cast<uint32_t>(frame.colour.size()));
            Put32(out, static_cast<uint32_t>(frame.alpha.size()));
            out.insert(out.end(), frame.colour.begin(), frame.colour.end());
            out.insert(out.end(), frame.alpha.begin(), frame.alpha.end());
        }
    }
    return out;
}

bool SplitAlpha(const std::vector<uint8_t>& picture, std::vector<uint8_t>* colour, std::vector<uint8_t>* alpha,
                int* width, int* height) {
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(picture.data()), static_cast<DWORD>(picture.size()));
    if (!memory) return false;
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, 0);
    FIBITMAP* loaded = format == FIF_UNKNOWN ? nullptr : FreeImage_LoadFromMemory(format, memory, 0);
    FreeImage_CloseMemory(memory);
    if (!loaded) return false;
    // Converting to 32 bits first gives even a picture without transparency an alpha channel to
    // extract, filled as opaque.
    FIBITMAP* rgba = FreeImage_ConvertTo32Bits(loaded);
    FreeImage_Unload(loaded);
    if (!rgba) return false;
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(rgba);
    FIBITMAP* a = FreeImage_GetChannel(rgba, FICC_ALPHA);
    bool ok = rgb && a;
    if (ok) {
        *colour = SavePng(rgb);
        *alpha = SavePng(a);
        *width = static_cast<int>(FreeImage_GetWidth(rgba));
        *height = static_cast<int>(FreeImage_GetHeight(rgba));
        ok = !colour->empty() && !alpha->empty();
    }
    // The bitmaps are released whether or not the split worked. If only one conversion succeeded,
    // that one still has to be freed.
    if (rgb) FreeImage_Unload(rgb);
    if (a) FreeImage_Unload(a);
    FreeImage_Unload(rgba);
    return ok;
}

}  // namespace qx::uiwriter
