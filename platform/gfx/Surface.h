// One two-dimensional image of the device: a texture level, the back buffer, a render target,
// a depth surface or an image surface. Colour surfaces keep their pixels in their own format;
// depth surfaces keep one float per pixel.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceLink.h"

namespace platform::gfx {

class Surface final : public ISurface {
public:
    enum class Kind { TextureLevel, BackBuffer, RenderTarget, DepthStencil, Image };

    // `owner` (texture levels only) receives the reference counting of the surface.
    Surface(DeviceLinkPtr link, Kind kind, Format format, uint32_t width, uint32_t height, Pool pool,
            uint32_t usage, bool lockable, IRefCounted* owner);
    ~Surface() override;

    uint32_t AddRef() override;
    uint32_t Release() override;
    Result GetDevice(IDevice** device) override;
    ResourceType GetType() const override { return ResourceType::Surface; }
    Result GetDesc(SurfaceDesc* desc) override;
    Result LockRect(LockedRect* locked, const Rect* rect, uint32_t flags) override;
    Result UnlockRect() override;

    Kind kind() const { return kind_; }
    Format format() const { return format_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    int32_t pitch() const { return pitch_; }
    uint8_t* data() { return data_.get(); }
    const uint8_t* data() const { return data_.get(); }
    float* depth() { return depth_.data(); }
    bool isDepth() const { return kind_ == Kind::DepthStencil; }
    // 32-bit rows (A8R8G8B8 / X8R8G8B8 surfaces only, the ones that can be render targets).
    uint32_t* row32(uint32_t y) { return reinterpret_cast<uint32_t*>(data_.get() + size_t(y) * pitch_); }
    bool isRenderable() const { return format_ == Format::A8R8G8B8 || format_ == Format::X8R8G8B8; }
    // Grows whenever the contents may have changed (unlock, drawing, copying, clearing).
    uint64_t version() const { return version_; }
    void MarkChanged() { ++version_; }
    IRefCounted* owner() const { return owner_; }
    // Depth surfaces: a value no depth in the surface lies below, NaN when it is not known.
    // Clears set it; any change after (MarkChanged: drawing that writes depth) forgets it.
    float depthFloor() const { return floorVersion_ == version_ ? depthFloor_ : std::numeric_limits<float>::quiet_NaN(); }
    void SetDepthFloor(float z) {
        depthFloor_ = z;
        floorVersion_ = version_;
    }
    // Depth surfaces: every depth is `z` (the same bits), as a whole clear left it and nothing
    // has changed since; a clear to that value again has nothing to write.
    bool DepthUniformAt(float z) const {
        return !locked_ && uniformVersion_ == version_ && std::memcmp(&uniformDepth_, &z, sizeof z) == 0;
    }
    void SetDepthUniform(float z) {
        uniformDepth_ = z;
        uniformVersion_ = version_;
    }
    // A clear of part of the surface (which keeps the version: its floor stays known).
    void ForgetDepthUniform() { uniformVersion_ = 0; }

private:
    RefCount refs_;
    DefaultPoolTicket ticket_;
    Kind kind_;
    Format format_;
    uint32_t width_, height_;
    Pool pool_;
    uint32_t usage_;
    bool lockable_;
    IRefCounted* owner_;
    int32_t pitch_ = 0;
    struct FreeBytes {
        FreeBytes() : pooled(0) {}
        void operator()(uint8_t* p) const;
        size_t pooled;  // bytes of a texture level's block (TextureMemory), 0 for calloc memory
    };
    // Zeroed: by calloc (memory fresh from the system comes zeroed, without a pass over it), or
    // a texture level's block from TextureMemory.
    std::unique_ptr<uint8_t[], FreeBytes> data_;
    std::vector<float> depth_;
    bool locked_ = false;
    uint64_t version_ = 1;
    float depthFloor_ = 0;
    uint64_t floorVersion_ = 0;
    float uniformDepth_ = 0;
    uint64_t uniformVersion_ = 0;
};

}  // namespace platform::gfx
