/*
 * Builds a chain of surfaces, each half the size of the one before, and presents them to the
 * sampler as 32-bit texels. Locks and descriptions go straight to the level's surface. View
 * compares the surface's version with the one its cache was converted from, so a level is
 * converted again only after a change.
 */
#include "platform/gfx/Texture.h"

#include "platform/gfx/PixelFormats.h"

namespace platform::gfx {

Texture::Texture(DeviceLinkPtr link, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                 Format format, Pool pool)
    : ticket_(link, pool == Pool::Default), format_(format) {
    uint32_t maxLevels = 1;
    // Counts halvings until both sides are 1, a side already at 1 staying there: 8 x 2, 4 x 1, 2 x
    // 1, 1 x 1 makes 4 levels.
    for (uint32_t w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++maxLevels;
    if (levels == 0 || levels > maxLevels) levels = maxLevels;
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
        levels_.push_back(std::make_unique<Surface>(link, Surface::Kind::TextureLevel, format, w, h, pool, usage,
                                                    true, this));
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    caches_.resize(levels_.size());
}

Texture::~Texture() = default;

uint32_t Texture::Release() {
    uint32_t n = refs_.Sub();
    if (n == 0) delete this;
    return n;
}

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) {
    if (level >= levels_.size()) return kErrInvalidCall;
    return levels_[level]->GetDesc(desc);
}

Result Texture::GetSurfaceLevel(uint32_t level, ISurface** surface) {
    if (!surface || level >= levels_.size()) return kErrInvalidCall;
    // The level's Release is forwarded to this texture, so the reference is taken here.
    AddRef();
    *surface = levels_[level].get();
    return kOk;
}

Result Texture::LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) {
    if (level >= levels_.size()) return kErrInvalidCall;
    return levels_[level]->LockRect(locked, rect, flags);
}

Result Texture::UnlockRect(uint32_t level) {
    if (level >= levels_.size()) return kErrInvalidCall;
    return levels_[level]->UnlockRect();
}

TexelView Texture::View(uint32_t level) {
    // A level past the end falls back to the smallest one.
    if (level >= levels_.size()) level = uint32_t(levels_.size()) - 1;
    Surface* s = levels_[level].get();
    TexelView v;
    v.width = s->width();
    v.height = s->height();
    // These texels already have the sampler's layout, so the view points into the surface itself,
    // with its pitch turned from bytes into texels.
    if (format_ == Format::A8R8G8B8) {
        v.texels = reinterpret_cast<const uint32_t*>(s->data());
        v.pitch = uint32_t(s->pitch()) / 4;
        return v;
    }
    Cache& c = caches_[level];
    // Cache versions start at 0 and surface versions at 1, so the first view converts.
    if (c.version != s->version()) {
        c.texels.resize(size_t(v.width) * v.height);
        for (uint32_t y = 0; y < v.height; ++y)
            ConvertRowToArgb(format_, s->data() + size_t(y) * s->pitch(), c.texels.data() + size_t(y) * v.width,
                             v.width);
        c.version = s->version();
    }
    v.texels = c.texels.data();
    v.pitch = v.width;
    return v;
}

}  // namespace platform::gfx
