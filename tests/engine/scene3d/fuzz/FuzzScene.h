// What the 3D file fuzz targets share: one CPU device under a 3D root for the whole run, so
// buffers and textures are really made, and a two-bone skeleton to pose.
#pragma once

#include <memory>

#include "engine/scene3d/Root3D.h"
#include "engine/scene3d/Skeleton.h"
#include "platform/gfx/Device.h"

namespace quillon::fuzz {

inline Root3D& FuzzRoot() {
    static platform::gfx::RefPtr<platform::gfx::IDevice> device = [] {
        platform::gfx::RefPtr<platform::gfx::IDevice> d;
        platform::gfx::PresentParameters pp;
        pp.backBufferWidth = 32;
        pp.backBufferHeight = 32;
        platform::gfx::CreateDevice(0, 0, &pp, d.put());
        return d;
    }();
    static Root3D root(device.get(), platform::gfx::Format::D24S8);
    return root;
}

// Bones "a" (handle 0) and "b" (handle 1, under "a").
inline std::unique_ptr<Skeleton> TwoBones() {
    auto s = std::make_unique<Skeleton>();
    s->CreateBone("a", 0);
    TransformNode* b = s->CreateBone("b", 1);
    b->parentHandle = 0;
    b->SetPosition({0, 1, 0});
    s->BuildHierarchy();
    return s;
}

}  // namespace quillon::fuzz
