// An owned FreeImage bitmap.
#pragma once

#include <FreeImage.h>

#include <memory>

namespace toolkit {

struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const {
        if (bitmap) FreeImage_Unload(bitmap);
    }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapUnloader>;

}  // namespace toolkit
