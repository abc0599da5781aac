/*
 * Stores the pixels of one image and lends them out through locks. The constructor picks the
 * storage by kind: one float per pixel for depth, otherwise a block of bytes whose rows are padded
 * to four bytes. A lock registers the block with LockedSpans and an unlock takes it out again,
 * then raises the version by which Texture::View notices stale texels.
 */
#include "platform/gfx/Surface.h"

#include <new>

#include "platform/gfx/LockedSpans.h"
#include "platform/gfx/PixelFormats.h"
#include "platform/gfx/TextureMemory.h"

namespace platform::gfx {

Surface::Surface(DeviceLinkPtr link, Kind kind, Format format, uint32_t width, uint32_t height, Pool pool,
                 uint32_t usage, bool lockable, IRefCounted* owner)
    : ticket_(std::move(link), (kind == Kind::RenderTarget || kind == Kind::DepthStencil) && owner == nullptr),
      kind_(kind),
      format_(format),
      width_(width),
      height_(height),
      pool_(pool),
      usage_(usage),
      lockable_(lockable),
      owner_(owner) {
    if (kind == Kind::DepthStencil) {
        depth_.assign(size_t(width) * height, 1.0f);
    } else {
        const uint32_t bpp = FormatBytesPerPixel(format);
        // Rows are rounded up to a multiple of 4 bytes: 3 pixels of 2 bytes make 6, and (6 + 3) &
        // ~3 gives a pitch of 8.
        pitch_ = int32_t((width * bpp + 3) & ~3u);
        const size_t bytes = size_t(pitch_) * height;
        if (kind == Kind::TextureLevel) {
            data_.reset(TextureMemory::Take(bytes > 0 ? bytes : 1));
            // The deleter must hold the very size passed to Take, because Give finds the block's
            // free list from it.
            data_.get_deleter().pooled = bytes > 0 ? bytes : 1;
        } else {
            data_.reset(static_cast<uint8_t*>(std::calloc(bytes > 0 ? bytes : 1, 1)));
        }
        if (!data_) throw std::bad_alloc();
    }
}

void Surface::FreeBytes::operator()(uint8_t* p) const {
    if (pooled) TextureMemory::Give(p, pooled);
    else std::free(p);
}

Surface::~Surface() {
    if (locked_) LockedSpans::Remove(data_.get());
}

// A level owned by a texture counts on that texture, so holding the level keeps the whole chain
// alive and refs_ stays unused.
uint32_t Surface::AddRef() { return owner_ ? owner_->AddRef() : refs_.Add(); }

uint32_t Surface::Release() {
    if (owner_) return owner_->Release();
    uint32_t n = refs_.Sub();
    if (n == 0) delete this;
    return n;
}

Result Surface::GetDevice(IDevice** device) { return ticket_.link()->GetDevice(device); }

Result Surface::GetDesc(SurfaceDesc* desc) {
    if (!desc) return kErrInvalidCall;
    desc->format = format_;
    desc->type = ResourceType::Surface;
    desc->usage = usage_;
    desc->pool = pool_;
    desc->size = isDepth() ? width_ * height_ * 4 : uint32_t(pitch_) * height_;
    desc->multiSampleType = MultiSampleType::None;
    desc->width = width_;
    desc->height = height_;
    return kOk;
}

Result Surface::LockRect(LockedRect* locked, const Rect* rect, uint32_t) {
    // One lock at a time; depth surfaces have no byte block to lend.
    if (!locked || isDepth() || !lockable_ || locked_) return kErrInvalidCall;
    Rect r{0, 0, int32_t(width_), int32_t(height_)};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(width_) || rect->bottom > int32_t(height_) ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return kErrInvalidCall;
        r = *rect;
    }
    const uint32_t bpp = FormatBytesPerPixel(format_);
    locked->pitch = pitch_;
    // The pitch stays that of the whole surface even for a partial rectangle: left 2, top 1 with
    // pitch 16 and 4-byte pixels starts at byte 24.
    locked->bits = data_.get() + size_t(r.top) * pitch_ + size_t(r.left) * bpp;
    locked_ = true;
    LockedSpans::Add(data_.get(), size_t(pitch_) * height_);
    return kOk;
}

Result Surface::UnlockRect() {
    if (!locked_) return kErrInvalidCall;
    locked_ = false;
    LockedSpans::Remove(data_.get());
    MarkChanged();
    return kOk;
}

}  // namespace platform::gfx
