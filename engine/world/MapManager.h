// The map manager: holds at most one loaded map (header, section offsets, walk grid, the open
// file, ground tiles, buildings and parallax backgrounds), places the main camera on it and
// keeps the camera inside its edges. Path finding over the walk grid and the waypoint graphs
// lives in its PathFinder.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/InterfaceRecords.h"
#include "engine/core/resources/ResourceKey.h"
#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/Vector3.h"
#include "engine/world/BlockGrid.h"
#include "engine/world/DynamicBlockLayer.h"
#include "engine/world/MapFileHeader.h"
#include "engine/world/MapRecords.h"
#include "engine/world/PathFinder.h"

namespace quillon {

class SceneManager;
class SceneNode;
class SimpleSprite;
class SpriteEntity;
struct ClipRecord;
struct FrameRecord;

// A background in memory: its clip, half size, centre, parallax factor, the box inside which
// the camera moves it, and its node.
struct MapBackground {
    PictureRef clip;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float factor = 1.0f;
    BoundingBox box;
    SceneNode* node = nullptr;
    bool loaded = false;
};

class MapManager {
public:
    static constexpr int32_t kBuildingGroupPriority = 900;
    static constexpr int32_t kMapGroupPriority = 1000;
    static constexpr int32_t kSectionCount = 12;
    static constexpr int32_t kOneBasedSections = 8;
    // Larger maps are refused (the walk grid alone would take more than 16 MiB).
    static constexpr int64_t kMaxBlocks = 4096LL * 4096LL;

    MapManager();
    ~MapManager();
    MapManager(const MapManager&) = delete;
    MapManager& operator=(const MapManager&) = delete;
    static MapManager* Instance();

    // Loads the map at `path` (unless it is the current one) and places the view on block
    // (x, y). True only when a new map was loaded.
    bool ChangeMap(const std::string& path, int32_t x, int32_t y);
    bool ReadMapFile(const std::string& path);
    void Reset();
    void Unload();

    // The dynamic layer: segments of dynamic blocks under a key (add or remove), their ageing
    // every 1000 ms (called each frame), and the footprints of the actors near the own avatar.
    void SetDynamicBlocks(int32_t key, bool add, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                          int32_t life);
    void AgeDynamicBlocks(uint32_t now) { dynamic_.Age(now); }
    void RefreshActorBlocks();
    const DynamicBlockLayer& GetDynamicBlocks() const { return dynamic_; }

    void SetViewCentre(int32_t x, int32_t y);
    void OnResize();
    // Keeps a world point inside the camera bounds; true when it moved.
    bool ClampCamera(Vector3& point) const;
    void UpdateBackgrounds(float cameraX, float cameraY);
    void UpdateBackgroundsIfCameraMoved();
    void ClearMapScene();

    std::string GetMapName() const { return mapName_; }
    int32_t GetWidth() const { return header_.width; }
    int32_t GetHeight() const { return header_.height; }
    uint8_t GetWalkFlag(int32_t x, int32_t y) const { return grid_.GetWalkFlag(x, y); }
    uint8_t GetDynamicFlag(int32_t x, int32_t y) const { return grid_.GetDynamicFlag(x, y); }
    const BlockGrid& GetBlockGrid() const { return grid_; }
    BlockGrid& GetBlockGrid() { return grid_; }
    int32_t GetMapLayer() const { return mapLayer_; }
    uint16_t GetMapGroup() const { return header_.mapGroup; }
    const MapFileHeader& GetHeader() const { return header_; }
    bool IsLoaded() const { return loaded_; }
    const std::string& GetFileName() const { return fileName_; }
    // File offset of a section (sections 0..7 converted from their stored one-based form);
    // 0 for an absent section or an index outside 0..11.
    int32_t GetSectionOffset(int32_t index) const;
    std::FILE* GetFile() const { return file_; }
    int32_t GetCellWidth() const { return cellWidth_; }
    int32_t GetCellHeight() const { return cellHeight_; }
    int32_t GetViewCentreX() const { return viewCentreX_; }
    int32_t GetViewCentreY() const { return viewCentreY_; }
    int32_t GetHalfViewWidth() const { return halfViewWidth_; }
    int32_t GetHalfViewHeight() const { return halfViewHeight_; }
    float GetMapDepth() const { return mapDepth_; }
    SceneNode* GetBuildingNode() const { return buildingNode_; }
    SceneNode* GetMapNode() const { return mapNode_; }

    // The map content.
    const std::vector<PictureRef>& GetGroundRefs() const { return groundRefs_; }
    const std::vector<PictureRef>& GetClipRefs() const { return clipRefs_; }
    // The clip record preloaded for building clip reference i (null when none).
    ClipRecord* GetPreloadedClip(size_t i) const { return i < preloadedClips_.size() ? preloadedClips_[i] : nullptr; }
    int16_t GetCellRows() const { return cellRows_; }
    int16_t GetCellColumns() const { return cellColumns_; }
    int32_t GetCellCount() const { return static_cast<int32_t>(cells_.size()); }
    int32_t GetCreatedCellCount() const { return createdCells_; }
    const MapCell* GetCell(int32_t row, int32_t column) const;
    const std::vector<MapBackground>& GetBackgrounds() const { return backgrounds_; }
    int16_t GetBackgroundCount() const { return static_cast<int16_t>(backgrounds_.size()); }
    // How many sprites (and entities carrying them) the map holds in the scene.
    size_t GetSpriteCount() const { return parts_.size(); }
    // Camera bounds: minimum x, maximum x, minimum y, maximum y.
    float GetCameraMinX() const { return camMinX_; }
    float GetCameraMaxX() const { return camMaxX_; }
    float GetCameraMinY() const { return camMinY_; }
    float GetCameraMaxY() const { return camMaxY_; }

    // Path finding on the walk grid (walk layer, passability, local and graph searches, the
    // remembered path).
    PathFinder& GetPathFinder() { return pathFinder_; }
    const PathFinder& GetPathFinder() const { return pathFinder_; }
    void SetWalkLayer(uint8_t layer) { pathFinder_.SetWalkLayer(layer); }
    // False without an open map file.
    bool IsPassable(int32_t x, int32_t y, bool ignoreDynamic) const {
        return file_ != nullptr && pathFinder_.IsPassable(x, y, ignoreDynamic);
    }
    int32_t FindPath(const BlockPoint& start, const BlockPoint& target, std::vector<BlockPoint>& path,
                     bool ignoreDynamic, const std::optional<BlockPoint>& excluded = std::nullopt) {
        return pathFinder_.FindPath(start, target, path, ignoreDynamic, excluded);
    }
    int32_t FindPathRemembered(const BlockPoint& start, const BlockPoint& target, std::vector<BlockPoint>& path,
                               bool ignoreDynamic, const std::optional<BlockPoint>& excluded = std::nullopt) {
        return pathFinder_.FindPathRemembered(start, target, path, ignoreDynamic, excluded);
    }
    void ClearRememberedPath() { pathFinder_.ClearRememberedPath(); }

    // -- the map family's queries (MapManagerQueries.cpp)
    // The non-zero bytes of the 16-byte name field, in order, into `out` (room for 16 bytes, no
    // terminating zero): of the file at `path`, or of the loaded map when `path` is null or empty.
    int32_t GetMapNameBytes(char* out, const char* path) const;
    // Header byte 37 + index (0..2) as a signed value, of the file at `path` or of the loaded map.
    int32_t GetMapExtInfo(int32_t index, const char* path) const;
    // The remembered path's points copied into the manager's work table (kept between calls and
    // grown only when a path needs more room); `out` := the table, or null for an empty path.
    int32_t GetBigPath(QlBlockPoint** out);

    // Engine milliseconds; by default the engine object's clock (0 without one).
    void SetClock(std::function<int32_t()> clock) { clock_ = std::move(clock); }
    int32_t Now() const;

    // The current map file name as ChangeMap compares it: the path's last component
    // (either slash), lower-cased.
    static std::string FileNameOf(const std::string& path);

private:
    void ComputeHalfView();
    void ComputeCameraBounds();
    void CloseFile();
    void Fail();
    // Steps of ReadMapFile after the walk flags.
    void ReadContent();
    void PreloadClips();
    void CreateCells();
    bool CreateTile(const MapTileRecord& tile);
    bool CreateBuilding(const MapBuildingRecord& building);
    void CreateBackground(const MapBackgroundRecord& record, int32_t index);
    // One sprite carried by one entity on a new child node of `parent`; null when the name is
    // taken anywhere in the scene.
    SpriteEntity* AddPart(SceneNode* parent, const std::string& name, std::unique_ptr<SimpleSprite> sprite,
                          const Vector3& position);
    bool NodeNameTaken(SceneNode* parent, const std::string& name) const;
    bool SceneAlive() const;
    // Destroys every entity and sprite the map made, removes the nodes under "building" and
    // "map" and forgets the content records.
    void DestroyContent();

    struct Part {
        std::unique_ptr<SimpleSprite> sprite;
        std::unique_ptr<SpriteEntity> entity;
    };

    std::array<int32_t, kSectionCount> sections_{};
    MapFileHeader header_;
    BlockGrid grid_;
    SceneManager* scene_ = nullptr;
    SceneNode* buildingNode_ = nullptr;
    SceneNode* mapNode_ = nullptr;
    std::FILE* file_ = nullptr;
    std::string fileName_;
    std::vector<PictureRef> groundRefs_;
    std::vector<PictureRef> clipRefs_;
    std::vector<ClipRecord*> preloadedClips_;  // the records stay with the source file manager
    int16_t cellColumns_ = 0;
    int16_t cellRows_ = 0;
    int32_t createdCells_ = 0;
    std::vector<MapCell> cells_;
    std::vector<Part> parts_;
    float mapDepth_ = 0.0f;
    Vector3 lastCameraPos_ = Vector3::ZERO;
    std::vector<MapBackground> backgrounds_;
    int32_t mapLayer_ = 100;
    int32_t cellWidth_ = 16;
    int32_t cellHeight_ = 12;
    int32_t halfCellWidth_ = 8;
    int32_t halfCellHeight_ = 6;
    int32_t viewCentreX_ = 0;
    int32_t viewCentreY_ = 0;
    int32_t halfViewWidth_ = 0;
    int32_t halfViewHeight_ = 0;
    bool loaded_ = false;
    float camMinX_ = 0.0f;
    float camMaxY_ = 0.0f;
    float camMaxX_ = 0.0f;
    float camMinY_ = 0.0f;
    std::string mapName_;
    int32_t lastAgeingTime_ = 0;
    std::function<int32_t()> clock_;
    PathFinder pathFinder_{grid_};
    std::vector<QlBlockPoint> bigPathTable_ = std::vector<QlBlockPoint>(500);
    DynamicBlockLayer dynamic_{grid_};
};

}  // namespace quillon
