// The reader of image packs ("Act" files). Little-endian numbers; stored positions are 1-based.
//   head:  16 head bytes, 128-byte GBK name, u32 count n, n x (u32 key, u32 entry position)
//   entry: u8 A, u8 B, 35 bytes, A x B frames of 18 bytes
//          (u32 blob position, u32 blob size, i16 tranX, i16 tranY, u16 width, u16 height, 2 bytes)
//   blob:  1 byte, u32 colour image size c, u32 alpha image size a, the colour image file,
//          the 8-bit greyscale alpha image file
// Only the first frame of an entry is used. Every count, position and size is checked against
// the pack's bytes: a pack that lies gives no image for that key, never a read past its end.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

struct ActFrame {
    uint32_t blobPosition = 0;
    uint32_t blobSize = 0;
    int16_t tranX = 0, tranY = 0;
    uint16_t width = 0, height = 0;
};

class UI_clsGetImg {
public:
    UI_clsGetImg() = default;
    ~UI_clsGetImg() { Delete(); }
    UI_clsGetImg(const UI_clsGetImg&) = delete;
    UI_clsGetImg& operator=(const UI_clsGetImg&) = delete;

    // Opens the pack and reads its head and index; returns the image count (0 when the file
    // cannot be read, the reader already has a pack open, or the head is not whole).
    int32_t Init(const std::string& path);
    // The same over bytes already in memory.
    int32_t InitFromBytes(std::vector<uint8_t> bytes);
    bool IsOpen() const { return open_; }

    // Texture of the image with that key (managed A8R8G8B8 from the colour image with the alpha
    // image as alpha), or nothing; the first frame's size and offset go to the outputs.
    TextureRef GetImgData_Ex(int32_t key, int32_t* width, int32_t* height, int32_t* tranX, int32_t* tranY);
    // The 32-bit bitmap GetImgData_Ex would upload (the caller frees it), or null.
    FIBITMAP* GetImgBitmap(int32_t key, ActFrame* frame);
    // The raw blob of the key's first frame with the frame's size; false when there is none.
    bool GetHeadImgData(int32_t key, std::vector<uint8_t>* blob, int32_t* width, int32_t* height);
    // A new 32-bit bitmap filled with the opaque colour.
    static FIBITMAP* GenerateImage32_Color(int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue);
    void Delete();

    const std::u16string& Name() const { return name_; }
    const std::vector<std::pair<uint32_t, uint32_t>>& Index() const { return index_; }

private:
    bool ReadActIndex();
    bool FirstFrame(int32_t key, ActFrame* frame);

    bool open_ = false;
    std::vector<uint8_t> bytes_;
    uint8_t head_[16] = {};
    std::u16string name_;
    std::vector<std::pair<uint32_t, uint32_t>> index_;  // (key, 1-based entry position)
};

}  // namespace toolkit
