// The engine pieces a 3D character needs, over the sample dealer figure written to a pack in a
// temporary folder: the injected clock, a CPU device, the 3D root, the model readers, the
// sources, the notification queue and a "player" resource group.
#pragma once

#include <memory>
#include <string>

#include "engine/core/resources/NotificationQueue.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/ResourceKey.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/scene3d/ModelManager.h"
#include "engine/scene3d/Root3D.h"
#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "tests/engine/core/Fixtures.h"
#include "tools/figurewriter/SkinnedFigure.h"
#include "tests/engine/scene3d/PictureFigurePack.h"

namespace quillon::test {

struct FigureRig {
    explicit FigureRig(uint32_t width = 200, uint32_t height = 280);
    ~FigureRig();

    platform::sys::TestClock clock{10000};
    TempDir dir;
    qx::figure::FigureFiles files;
    platform::gfx::RefPtr<platform::gfx::IDevice> device;
    NotificationQueue queue;
    std::unique_ptr<Root3D> root;
    std::unique_ptr<ModelManager> models;
    std::unique_ptr<SourceFileManager> sources;
    std::unique_ptr<ResourceGroupManager> groups;
    ResourceGroup* group = nullptr;
};

}  // namespace quillon::test
