/*
 * Reads image packs held whole in memory and turns an entry's first frame into a bitmap or
 * texture. Init or InitFromBytes must succeed first, as they fill bytes_ and index_, which the
 * lookups work on. A key then goes through FirstFrame to the frame record, GetHeadImgData to its
 * blob, GetImgBitmap to a 32-bit bitmap and GetImgData_Ex to a texture. Each stage gives nothing
 * when the one before it failed, and Delete makes the reader ready for another pack.
 */
#include "toolkit/core/UI_clsGetImg.h"

#include <cstring>
#include <fstream>

#include "platform/gfx/BitmapLoader.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"
#include "toolkit/core/UI_Bitmap.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit {

namespace gfx = platform::gfx;

namespace {

constexpr size_t kHeadSize = 148;
constexpr size_t kEntryHead = 37;
constexpr size_t kFrameSize = 18;
constexpr size_t kBlobHead = 9;

// The numbers are put together byte by byte, so neither the alignment of p nor the byte order of
// the machine matters. The caller must have checked that the bytes exist.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

BitmapPtr Decode(const uint8_t* data, size_t size) {
    // The upper bound keeps the size positive when it is cast to int below.
    if (size == 0 || size > 0x7FFFFFFF) return nullptr;
    // The memory stream reads straight from the caller's bytes, so data must stay alive until the
    // stream is closed.
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    if (!memory) return nullptr;
    BitmapPtr bitmap;
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, static_cast<int>(size));
    if (format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format))
        bitmap.reset(gfx::LoadBitmapFromMemory(format, memory));
    FreeImage_CloseMemory(memory);
    return bitmap;
}

}  // namespace

int32_t UI_clsGetImg::Init(const std::string& path) {
    if (open_) return 0;
    std::ifstream in(platform::sys::ResolvePath(path), std::ios::binary);
    if (!in) return 0;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return InitFromBytes(std::move(bytes));
}

int32_t UI_clsGetImg::InitFromBytes(std::vector<uint8_t> bytes) {
    if (open_) return 0;
    bytes_ = std::move(bytes);
    // Set before the index is read because Delete does nothing on a closed reader; a failed read
    // could not be undone otherwise.
    open_ = true;
    if (!ReadActIndex()) {
        Delete();
        return 0;
    }
    // A whole pack with no entries also returns 0 but stays open; IsOpen tells the two apart.
    return static_cast<int32_t>(index_.size());
}

bool UI_clsGetImg::ReadActIndex() {
    if (bytes_.size() < kHeadSize) return false;
    const uint32_t n = U32(&bytes_[144]);
    // Dividing the remaining size avoids the overflow that 8 * n could have. A pack of 164 bytes
    // has room for (164 - 148) / 8 = 2 index items.
    if (n > (bytes_.size() - kHeadSize) / 8) return false;  // the index must lie inside the pack
    std::memcpy(head_, bytes_.data(), 16);
    std::string gbk;
    // Zero bytes are left out wherever they stand in the name field, so the padding does not end
    // up in the name.
    for (size_t i = 16; i < 144; ++i)
        if (bytes_[i] != 0) gbk.push_back(static_cast<char>(bytes_[i]));
    name_ = platform::text::FromGbk(gbk);
    index_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* p = &bytes_[kHeadSize + 8 * i];
        index_[i] = {U32(p), U32(p + 4)};
    }
    return true;
}

bool UI_clsGetImg::FirstFrame(int32_t key, ActFrame* frame) {
    if (!open_) return false;
    for (const auto& [k, position] : index_) {
        // Stored keys are unsigned and compared as signed: 0xFFFFFFFF in the pack is found as -1.
        // The first match decides, so a bad entry is not made good by a later one with the same
        // key.
        if (static_cast<int32_t>(k) != key) continue;
        if (position == 0) return false;
        // Position 1 is the first byte of the pack, and 0 means no entry. The 64-bit offset keeps
        // the sums below from wrapping.
        const uint64_t at = position - 1ull;
        if (at + kEntryHead > bytes_.size()) return false;
        // The two leading bytes multiply to the frame count. All frames must lie inside the pack
        // although only the first is read: one frame needs 37 + 18 = 55 bytes from the entry's
        // start.
        const uint32_t frames = static_cast<uint32_t>(bytes_[at]) * bytes_[at + 1];
        if (frames == 0 || at + kEntryHead + kFrameSize * static_cast<uint64_t>(frames) > bytes_.size()) return false;
        const uint8_t* f = &bytes_[at + kEntryHead];
        frame->blobPosition = U32(f);
        frame->blobSize = U32(f + 4);
        frame->tranX = static_cast<int16_t>(U16(f + 8));
        frame->tranY = static_cast<int16_t>(U16(f + 10));
        frame->width = U16(f + 12);
        frame->height = U16(f + 14);
        return true;
    }
    return false;
}

bool UI_clsGetImg::GetHeadImgData(int32_t key, std::vector<uint8_t>* blob, int32_t* width, int32_t* height) {
    ActFrame frame;
    if (!FirstFrame(key, &frame) || frame.blobPosition == 0) return false;
    const uint64_t at = frame.blobPosition - 1ull;
    // The sum is 64-bit, so a huge stored size fails here and does not wrap round to a small one.
    if (at + frame.blobSize > bytes_.size()) return false;
    blob->assign(bytes_.begin() + at, bytes_.begin() + at + frame.blobSize);
    *width = frame.width;
    *height = frame.height;
    return true;
}

FIBITMAP* UI_clsGetImg::GetImgBitmap(int32_t key, ActFrame* frame) {
    std::vector<uint8_t> blob;
    int32_t w = 0, h = 0;
    if (!GetHeadImgData(key, &blob, &w, &h)) return nullptr;
    // This cannot fail, since GetHeadImgData has just found the same frame; it only fills the
    // caller's record.
    FirstFrame(key, frame);
    if (blob.size() < kBlobHead) return nullptr;
    // The sizes are read as signed, so one with its top bit set counts as negative and is refused
    // on the next lines.
    const int64_t c = static_cast<int32_t>(U32(&blob[1]));
    const int64_t a = static_cast<int32_t>(U32(&blob[5]));
    if (c <= 0 || a <= 0) return nullptr;  // no image, or no alpha image: no texture
    // Both images must fit in the blob, since the alpha image starts right after the c colour
    // bytes. Spare bytes at the end do no harm.
    if (kBlobHead + static_cast<uint64_t>(c) + static_cast<uint64_t>(a) > blob.size()) return nullptr;
    BitmapPtr colour = Decode(&blob[kBlobHead], static_cast<size_t>(c));
    BitmapPtr alpha = Decode(&blob[kBlobHead + c], static_cast<size_t>(a));
    if (!colour || !alpha) return nullptr;
    BitmapPtr colour32(FreeImage_ConvertTo32Bits(colour.get()));
    if (!colour32) return nullptr;
    // FreeImage_SetChannel takes only an 8-bit greyscale source of the same size as the target, so
    // other alpha images are converted and unequal sizes refused.
    if (FreeImage_GetBPP(alpha.get()) != 8 || FreeImage_GetColorType(alpha.get()) != FIC_MINISBLACK)
        alpha.reset(FreeImage_ConvertToGreyscale(alpha.get()));
    if (!alpha || FreeImage_GetWidth(alpha.get()) != FreeImage_GetWidth(colour32.get()) ||
        FreeImage_GetHeight(alpha.get()) != FreeImage_GetHeight(colour32.get()) ||
        !FreeImage_SetChannel(colour32.get(), alpha.get(), FICC_ALPHA))
        return nullptr;
    return colour32.release();
}

TextureRef UI_clsGetImg::GetImgData_Ex(int32_t key, int32_t* width, int32_t* height, int32_t* tranX, int32_t* tranY) {
    ActFrame frame;
    // The outputs are left untouched when the key has no frame. Once it has one they are set, even
    // if no texture can be made from it.
    if (!FirstFrame(key, &frame)) return {};
    *width = frame.width;
    *height = frame.height;
    *tranX = frame.tranX;
    *tranY = frame.tranY;
    BitmapPtr image(GetImgBitmap(key, &frame));
    auto& ui = UI();
    if (!image || !ui.Device) return {};
    FIMEMORY* memory = FreeImage_OpenMemory();
    TextureRef texture;
    // The bitmap goes to the texture loader as a Targa file in memory, a format that can carry the
    // 32-bit pixels with their alpha.
    if (memory && FreeImage_SaveToMemory(FIF_TARGA, image.get(), memory, 0)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        // The acquired pointer belongs to the memory stream, so the stream is closed only after
        // the texture has been created.
        if (FreeImage_AcquireMemory(memory, &data, &size) && data) {
            if (gfx::Failed(gfx::CreateTextureFromFileInMemoryEx(
                    ui.Device, data, size, gfx::kDefaultValue, gfx::kDefaultValue, 1, 0, gfx::Format::A8R8G8B8,
                    gfx::Pool::Managed, gfx::ImageFilter::None, gfx::ImageFilter::None, 0, nullptr, texture.put())))
                texture.reset();
        }
    }
    if (memory) FreeImage_CloseMemory(memory);
    return texture;
}

FIBITMAP* UI_clsGetImg::GenerateImage32_Color(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue) {
    if (width <= 0 || height <= 0) return nullptr;
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32);
    if (!bitmap) return nullptr;
    for (int32_t y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int32_t x = 0; x < width; ++x) {
            // FreeImage's index constants are used because the order of the colour bytes in a
            // pixel depends on the platform.
            row[4 * x + FI_RGBA_BLUE] = blue;
            row[4 * x + FI_RGBA_GREEN] = green;
            row[4 * x + FI_RGBA_RED] = red;
            row[4 * x + FI_RGBA_ALPHA] = 255;
        }
    }
    return bitmap;
}

void UI_clsGetImg::Delete() {
    // Calling this again, or on a reader that never opened a pack, changes nothing; the destructor
    // relies on that.
    if (!open_) return;
    open_ = false;
    bytes_.clear();
    // Clearing alone keeps the vector's storage, and a pack can be large.
    bytes_.shrink_to_fit();
    index_.clear();
    name_.clear();
}

}  // namespace toolkit
