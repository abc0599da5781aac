// A map file as it comes from the update server: read, changed to, asked about, searched for
// paths and its mini-map pictures decoded, on a scene without a drawing device.
#include <vector>

#include <FreeImage.h>

#include "engine/core/RenderDevice.h"
#include "engine/core/RenderQueue2D.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/MiniMap.h"
#include "tests/engine/core/fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    static RenderDevice device(1024.0f, 768.0f);
    static SceneManager scene(1024.0f, 768.0f, &device);
    static RenderQueue2D queue(&device, [] { return 0; });
    static MiniMap miniMap(queue);
    const std::string path = fuzz::WriteTemp("fuzz.map", data, size);
    MapManager map;
    map.SetClock([] { return 0; });
    if (map.ChangeMap(path, 3, 2)) {
        const int32_t w = map.GetWidth(), h = map.GetHeight();
        for (int32_t y : {-1, 0, h / 2, h - 1, h})
            for (int32_t x : {-1, 0, w / 2, w - 1, w}) map.GetBlockGrid().IsBlocked(x, y, 0x11);
        for (int32_t i = -1; i <= 12; ++i) map.GetSectionOffset(i);
        Vector3 p(5000.0f, -5000.0f, 0.0f);
        map.ClampCamera(p);
        map.SetViewCentre(w - 1, h - 1);
        map.OnResize();
        // Paths over the grid and the waypoint graphs, on each walk layer.
        std::vector<BlockPoint> path;
        for (uint8_t layer : {1, 2, 4}) {
            map.SetWalkLayer(layer);
            map.FindPath({1, 1}, {w - 2, h - 2}, path, false);
            map.FindPathRemembered({0, h / 2}, {w - 1, h / 2}, path, true);
        }
    }
    // The mini map's picture of the loaded map and of the file by its path.
    QlMapPictureInfo info{};
    if (miniMap.ExportPicture(info, nullptr) && info.bitmap) FreeImage_Unload(static_cast<FIBITMAP*>(info.bitmap));
    info = {};
    if (miniMap.ExportPicture(info, path.c_str()) && info.bitmap) FreeImage_Unload(static_cast<FIBITMAP*>(info.bitmap));
    map.ChangeMap(path, 0, 0);  // the same name: only the view
    return 0;
}
