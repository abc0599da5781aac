/*
 * Writes the figure pack to disk first, so that the two sources added later name files already
 * written, then builds the engine pieces on one device and takes them down in reverse order.
 */
#include "tests/engine/scene3d/FigureFixture.h"

#include <gtest/gtest.h>

namespace quillon::test {

namespace gfx = platform::gfx;

FigureRig::FigureRig(uint32_t width, uint32_t height) {
    files = qx::figure::MakeDealerFigure();
    EXPECT_TRUE(qx::figure::WriteFigurePack(files, dir.Path().c_str(), "figures"));
    gfx::PresentParameters pp;
    pp.backBufferWidth = width;
    pp.backBufferHeight = height;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = gfx::Format::D24S8;
    EXPECT_EQ(gfx::CreateDevice(0, 0, &pp, device.put()), gfx::kOk);
    root = std::make_unique<Root3D>(device.get(), gfx::Format::D24S8);
    models = std::make_unique<ModelManager>();
    sources = std::make_unique<SourceFileManager>();
    groups = std::make_unique<ResourceGroupManager>(device.get(), false);
    sources->AddSource(dir.File("figures.pdp").c_str(), 0, 0, 0, 0);
    sources->AddSource(dir.File("figures.vnp").c_str(), 0, 0, 0, 0);
    group = groups->CreateGroup("player", 700, 7000);
}

// The device, queue and temporary folder are members declared before these four, so they are
// destroyed only after this body has run.
FigureRig::~FigureRig() {
    groups.reset();
    sources.reset();
    models.reset();
    root.reset();
}

}  // namespace quillon::test
