#include "tests/engine/world/fuzz/MapFileExercise.h"

#include <vector>

#include <FreeImage.h>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/screen/RenderQueue2D.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/MiniMap.h"

namespace quillon::test {

void ExerciseMapFile(const std::string& path) {
    static RenderDevice device(1024.0f, 768.0f);
    static SceneManager scene(1024.0f, 768.0f, &device);
    static RenderQueue2D queue(&device, [] { return 0; });
    static MiniMap miniMap(queue);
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
        std::vector<BlockPoint> found;
        for (uint8_t layer : {1, 2, 4}) {
            map.SetWalkLayer(layer);
            map.FindPath({1, 1}, {w - 2, h - 2}, found, false);
            map.FindPathRemembered({0, h / 2}, {w - 1, h / 2}, found, true);
        }
    }
    // The mini map's picture of the loaded map and of the file by its path.
    QlMapPictureInfo info{};
    if (miniMap.ExportPicture(info, nullptr) && info.bitmap) FreeImage_Unload(static_cast<FIBITMAP*>(info.bitmap));
    info = {};
    if (miniMap.ExportPicture(info, path.c_str()) && info.bitmap) FreeImage_Unload(static_cast<FIBITMAP*>(info.bitmap));
    map.ChangeMap(path, 0, 0);  // the same name: only the view
}

}  // namespace quillon::test
