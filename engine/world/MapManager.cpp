/*
 * Loads a map file, builds its tiles, buildings and backgrounds as sprites below two scene nodes,
 * and keeps the camera and backgrounds in step with the view. ChangeMap drives the load: it clears
 * the old map's objects, has ReadMapFile read the header, section offsets, walk flags and content,
 * then centres the view and hands the open file to the mini map and the path finder. parts_ owns
 * the sprites and entities while the scene owns the nodes, so DestroyContent takes them apart in a
 * fixed order. Scene y runs upwards, so positions further down the map are more negative.
 */
#include "engine/world/MapManager.h"

#include "engine/effects/EffectManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/MathUtil.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SceneObjectKey.h"
#include "engine/core/scene/SimpleSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/world/Direction.h"
#include "engine/world/GoodsManager.h"
#include "engine/world/MapFileCursor.h"
#include "engine/world/MapSectionReader.h"
#include "engine/world/MiniMap.h"
#include "engine/world/PlayerManager.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"

namespace quillon {

namespace {

MapManager* g_mapManager = nullptr;

// Both sizes are 0 without a render device, so the view and camera figures built on them stay
// defined.
void DeviceSize(float& w, float& h) {
    w = h = 0.0f;
    if (RenderDevice* device = RenderDevice::Instance()) device->GetDeviceSize(w, h);
}

bool GameStarted() {
    EngineServices* engine = EngineServices::Current();
    return engine && engine->GameStarted();
}

std::string TrimName(const std::array<char, 16>& bytes) {
    // The 16 bytes need not hold a terminating zero, hence the bounded length. The text keeps the
    // encoding it has in the file.
    std::string s(bytes.data(), strnlen(bytes.data(), bytes.size()));
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

float Nearest(double v) { return MathUtil::RoundNearest(static_cast<float>(v)); }

bool GreyApplies(uint8_t grey) { return grey >= 1 && grey <= 127; }

// Render group of a building part by its kind (high four bits of header byte 20); -1 for the
// kinds that have none.
int32_t PartRenderGroup(uint8_t byte20) {
    // Kind 2 spreads over groups 2 to 7 by its low four bits: 0x23 gives 2 + 3 = 5, while 0x2F
    // gives 17 and is held at 7.
    switch (byte20 >> 4) {
        case 1: return 1;
        case 2: return std::min(2 + (byte20 & 0x0F), 7);
        case 3: return 12;
        case 4: return 15;
        case 5: return 16;
        default: return -1;
    }
}

// Frame header bytes as the clip record keeps them: offsets 21, 22, 23, 20.
uint8_t NoClockByte(const FrameRecord& f) { return f.headerBytes[0]; }
uint8_t MapAlphaByte(const FrameRecord& f) { return f.headerBytes[1]; }
uint8_t HalfAlphaByte(const FrameRecord& f) { return f.headerBytes[2]; }
uint8_t KindByte(const FrameRecord& f) { return f.headerBytes[3]; }

// A picture can hold frames of several clips; the top byte of the frame code tells which one a
// frame belongs to.
bool FrameOfClip(const FrameRecord& f, uint8_t clipCode) { return (f.frameCode >> 24) == clipCode; }

// Only the low 16 bits enter the name, so 0x0300000A gives "_10". The clip code in the top byte is
// left out because callers have already filtered by it.
std::string PartSuffix(uint32_t frameCode) { return "_" + std::to_string(frameCode & 0xFFFFu); }

}  // namespace

MapManager* MapManager::Instance() { return g_mapManager; }

MapManager::MapManager() {
    g_mapManager = this;
    if (ResourceGroupManager* groups = ResourceGroupManager::Instance()) {
        groups->CreateGroup("building", kBuildingGroupPriority);
        groups->CreateGroup("map", kMapGroupPriority);
    }
    scene_ = SceneManager::Instance();
    if (scene_) {
        if (SceneNode* root = scene_->GetRootSceneNode()) {
            buildingNode_ = root->CreateChildSceneNode("building", Vector3::ZERO, Quaternion::IDENTITY);
            mapNode_ = root->CreateChildSceneNode("map", Vector3::ZERO, Quaternion::IDENTITY);
        }
        if (Camera* camera = scene_->GetCamera()) mapDepth_ = -camera->GetCameraDistance();
    }
    ComputeHalfView();
    Reset();
}

MapManager::~MapManager() {
    Unload();
    // The nodes went with the scene when the scene manager is gone already.
    if (scene_ && SceneManager::Instance() == scene_) {
        if (mapNode_) scene_->DestroySceneNode("map");
        if (buildingNode_) scene_->DestroySceneNode("building");
    }
    mapNode_ = buildingNode_ = nullptr;
    if (g_mapManager == this) g_mapManager = nullptr;
}

// A clock set in clock_ goes before the engine's time; with neither the time is 0.
int32_t MapManager::Now() const {
    if (clock_) return clock_();
    EngineServices* engine = EngineServices::Current();
    return engine ? engine->GetTimeMs() : 0;
}

// Makes the name by which ChangeMap recognises the current map: "Data\Map\A01.dat" becomes
// "a01.dat". The folder is not part of it, so equal file names in two folders count as the same
// map.
std::string MapManager::FileNameOf(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

int32_t MapManager::GetSectionOffset(int32_t index) const {
    return index >= 0 && index < kSectionCount ? sections_[index] : 0;
}

void MapManager::ComputeHalfView() {
    float w = 0, h = 0;
    DeviceSize(w, h);
    // A block is 4 units wide, so half the screen in blocks is its width divided by 8, cut to a
    // whole number: 1366 gives 170.
    halfViewWidth_ = static_cast<int32_t>(static_cast<int32_t>(std::ceil(w)) * 0.125);
    halfViewHeight_ = static_cast<int32_t>(static_cast<int32_t>(std::ceil(h)) * 0.125);
}

void MapManager::ComputeCameraBounds() {
    float w = 0, h = 0;
    DeviceSize(w, h);
    // These bounds keep the screen's edges on the map. For a 1024 x 768 screen and 300 x 200
    // blocks (1200 x 800 units), x runs from 512 to 688 and y from -416 to -384.
    camMinX_ = w / 2.0f;
    camMaxY_ = -(h / 2.0f);
    camMaxX_ = 4.0f * header_.width - w / 2.0f;
    camMinY_ = -(4.0f * header_.height - h / 2.0f);
}

void MapManager::CloseFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// Returns to the state before any map. Unlike Unload it also forgets the file name, map name,
// layer and view centre and restarts the dynamic layer's clock, which is why ChangeMap stores the
// new file name only after ReadMapFile has run.
void MapManager::Reset() {
    DestroyContent();
    fileName_.clear();
    mapLayer_ = 100;
    CloseFile();
    grid_.Clear();
    header_ = MapFileHeader{};
    sections_.fill(0);
    loaded_ = false;
    viewCentreX_ = viewCentreY_ = 0;
    if (MiniMap* mini = MiniMap::Instance()) mini->ClearPicture();
    mapName_.clear();
    pathFinder_.Reset();
    lastAgeingTime_ = Now();
    dynamic_.Reset(static_cast<uint32_t>(lastAgeingTime_));
}

void MapManager::Unload() {
    loaded_ = false;
    // The mini map reads from the file: it lets it go first.
    if (MiniMap* mini = MiniMap::Instance()) mini->ClearPicture();
    CloseFile();
    sections_.fill(0);
    header_ = MapFileHeader{};
    grid_.Clear();
    DestroyContent();
    pathFinder_.ClearGraphs();
}

// The stored pointer may outlive the scene manager, so it is compared with the current instance
// before any node is touched.
bool MapManager::SceneAlive() const { return scene_ && SceneManager::Instance() == scene_; }

void MapManager::DestroyContent() {
    // Entities leave their nodes first (their sprites leave the render groups with them), then
    // go before the sprites they carry.
    for (Part& p : parts_)
        if (p.entity) p.entity->DetachFromParent();
    for (Part& p : parts_) p.entity.reset();
    for (Part& p : parts_) p.sprite.reset();
    parts_.clear();
    if (SceneAlive()) {
        if (buildingNode_) buildingNode_->RemoveAndDestroyAllChildren();
        if (mapNode_) mapNode_->RemoveAndDestroyAllChildren();
    }
    groundRefs_.clear();
    clipRefs_.clear();
    preloadedClips_.clear();
    cells_.clear();
    cellRows_ = cellColumns_ = 0;
    createdCells_ = 0;
    // Backgrounds hold bare pointers to nodes destroyed above, so none may be left for
    // UpdateBackgrounds to follow.
    backgrounds_.clear();
}

const MapCell* MapManager::GetCell(int32_t row, int32_t column) const {
    if (row < 0 || column < 0 || row >= cellRows_ || column >= cellColumns_) return nullptr;
    // Cells lie row by row: with 12 columns, row 2 and column 5 is index 29. The list can be
    // shorter than rows times columns, hence the second check.
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(cellColumns_) + static_cast<size_t>(column);
    return i < cells_.size() ? &cells_[i] : nullptr;
}

// A refused file leaves nothing behind: no open file, no header, no grid.
void MapManager::Fail() {
    Unload();
    mapName_.clear();
    mapLayer_ = 100;
}

// Reads header, section offsets and walk flags one after the other from the stream, so their order
// here is fixed by the file. On success file_ stays open, because the mini map and the path finder
// still use it; each failure after opening goes through Fail.
bool MapManager::ReadMapFile(const std::string& path) {
    Reset();
    // The client names the file in its own code page, with either kind of slash and in any case.
    file_ = std::fopen(platform::sys::ResolvePath(platform::text::GbkToUtf8(path)).c_str(), "rb");
    if (!file_) return false;

    uint8_t raw[MapFileHeader::kSize];
    if (std::fread(raw, 1, sizeof raw, file_) != sizeof raw) {
        Fail();
        return false;
    }
    header_ = MapFileHeader::Parse(raw);
    if (header_.version != 1) {
        Fail();
        return false;
    }
    // Negative sizes must be refused before the casts to size_t below, where they would turn into
    // huge counts. The product is capped too, since it sets the size of the grid.
    if (header_.width < 0 || header_.height < 0 ||
        static_cast<int64_t>(header_.width) * header_.height > kMaxBlocks) {
        Fail();
        return false;
    }

    mapName_ = TrimName(header_.name);
    ComputeCameraBounds();
    mapLayer_ = header_.mapLayer == 0 ? 100 : header_.mapLayer;

    uint8_t rawOffsets[kSectionCount * 4];
    if (std::fread(rawOffsets, 1, sizeof rawOffsets, file_) != sizeof rawOffsets) {
        Fail();
        return false;
    }
    for (int32_t i = 0; i < kSectionCount; ++i) {
        int32_t v = static_cast<int32_t>(MapFileHeader::U32(rawOffsets + 4 * i));
        // The first kOneBasedSections offsets are stored one too high, so 1001 means byte 1000. A
        // stored 0 stays 0 and marks a section that is absent.
        if (i < kOneBasedSections && v > 0) --v;
        sections_[i] = v;
    }

    // Walk flags that the file does not hold read as blocked; only those it holds are kept.
    const size_t blocks = static_cast<size_t>(header_.width) * static_cast<size_t>(header_.height);
    const MapFileCursor here(file_);
    // The buffer is never larger than what the file still holds: a 100 x 80 map asks for 8000
    // flags, but with 5000 bytes left only 5000 are read and passed on.
    std::vector<uint8_t> flags(std::min(blocks, static_cast<size_t>(here.Remaining())));
    flags.resize(std::fread(flags.data(), 1, flags.size(), file_));
    grid_.Assign(header_.width, header_.height, std::move(flags));

    cellWidth_ = header_.cellWidth == 0 ? 16 : header_.cellWidth;
    cellHeight_ = header_.cellHeight == 0 ? 12 : header_.cellHeight;
    halfCellWidth_ = cellWidth_ / 2;
    halfCellHeight_ = cellHeight_ / 2;
    // Comes after the header and cell sizes are set, because tiles and buildings take their grey
    // level from the header and backgrounds work out their reach from the cell size.
    ReadContent();
    return true;
}

// A damaged section is dropped whole (or, for the cell grid, from the damaged cell on); the
// map stays loaded with what was sound.
void MapManager::ReadContent() {
    MapSectionReader reader(file_);
    if (sections_[1] > 0) reader.ReadRefs(sections_[1], groundRefs_);
    if (sections_[2] > 0) {
        reader.ReadRefs(sections_[2], clipRefs_);
        PreloadClips();
    }
    if (sections_[5] > 0) reader.ReadCells(sections_[5], cellRows_, cellColumns_, cells_);
    // Tiles and buildings refer to pictures by index into groundRefs_ and clipRefs_, so both lists
    // must be filled by now. Without a cell section there is simply nothing to create.
    CreateCells();
    if (sections_[7] > 0) {
        std::vector<MapBackgroundRecord> records;
        reader.ReadBackgrounds(sections_[7], records);
        backgrounds_.reserve(records.size());
        for (size_t k = 0; k < records.size(); ++k) CreateBackground(records[k], static_cast<int32_t>(k));
    }
}

void MapManager::PreloadClips() {
    // The list keeps one entry per clip reference, in the same order, so a building's clip index
    // fits both lists. An entry left null makes CreateBuilding ask the source files again.
    preloadedClips_.assign(clipRefs_.size(), nullptr);
    SourceFileManager* sources = SourceFileManager::Instance();
    if (!sources) return;
    std::lock_guard<std::recursive_timed_mutex> lock(sources->Mutex());
    for (size_t i = 0; i < clipRefs_.size(); ++i) {
        ResourceKey key = ResourceKey::FromMapRecord(&clipRefs_[i]);
        preloadedClips_[i] = sources->GetPictureUnlocked(key);
    }
}

// Creates all cells at once and counts in each what was really made. A building listed in two
// cells with the same id and position gets the same name, so it is built and counted only in the
// first.
void MapManager::CreateCells() {
    const int32_t cellCount = static_cast<int32_t>(cells_.size());
    for (MapCell& cell : cells_) {
        for (const MapTileRecord& tile : cell.tiles)
            if (CreateTile(tile)) ++cell.tilesCreated;
        for (const MapBuildingRecord& building : cell.buildings)
            if (CreateBuilding(building)) ++cell.buildingsCreated;
        cell.state = MapCell::kStateCreated;
        if (createdCells_ < cellCount) ++createdCells_;
    }
}

bool MapManager::NodeNameTaken(SceneNode* parent, const std::string& name) const {
    // Node names are unique in the whole scene: a name held elsewhere cannot be made again.
    return parent->GetChild(name) != nullptr || (scene_ && scene_->GetSceneNode(name) != nullptr);
}

// Puts a sprite on a new node of its own below parent and files it in parts_. The entity points at
// the sprite without owning it. Growth of parts_ moves only the owning pointers, so the entity
// returned stays valid until DestroyContent. On a null result nothing was filed and the sprite is
// gone.
SpriteEntity* MapManager::AddPart(SceneNode* parent, const std::string& name, std::unique_ptr<SimpleSprite> sprite,
                                  const Vector3& position) {
    if (!parent || NodeNameTaken(parent, name)) return nullptr;
    Part part;
    part.sprite = std::move(sprite);
    part.entity = std::make_unique<SpriteEntity>(name, part.sprite.get());
    SceneNode* node = parent->CreateChildSceneNode(name, position, Quaternion::IDENTITY);
    SpriteEntity* entity = part.entity.get();
    parts_.push_back(std::move(part));
    if (node) node->AttachObject(entity);
    return entity;
}

bool MapManager::CreateTile(const MapTileRecord& tile) {
    if (!mapNode_ || tile.picture < 0 || static_cast<size_t>(tile.picture) >= groundRefs_.size()) return false;
    const ResourceKey key = ResourceKey::FromPictureRef(&groundRefs_[static_cast<size_t>(tile.picture)]);
    const std::string name =
        SceneObjectKey::ToName({static_cast<uint32_t>(key.kind), static_cast<int64_t>(key.id)}) + "_" +
        std::to_string(tile.x) + "_" + std::to_string(tile.y);
    // AddPart checks the name as well; asking here first saves building a sprite for a repeated
    // tile.
    if (NodeNameTaken(mapNode_, name)) return false;

    auto sprite = std::make_unique<SimpleSprite>(key, "map", 1, false, nullptr);
    const uint8_t grey = header_.greyLevel;
    if (GreyApplies(grey)) sprite->SetColorMode(6, grey, grey, grey);
    // A tile is 32 units, or eight blocks, wide: tile (3, 2) lands at (96, -64).
    const Vector3 at(Nearest(32.0 * tile.x), Nearest(-32.0 * tile.y), mapDepth_);
    SpriteEntity* entity = AddPart(mapNode_, name, std::move(sprite), at);
    if (!entity) return false;
    entity->SetVisibilityFlags(2);
    entity->SetRenderGroup(1);
    // A fixed render key: the scene files the sprite under the group it is given here.
    entity->SetEffectiveRenderGroup(1);
    entity->SetQueryFlags(1);
    entity->SetTypeId(3);
    return true;
}

// Makes one node for the building and one child node with a sprite for each drawable frame. False
// means a bad index, a name already taken or no node; a building whose clip cannot be found still
// counts as created.
bool MapManager::CreateBuilding(const MapBuildingRecord& building) {
    if (!buildingNode_ || building.clip < 0 || static_cast<size_t>(building.clip) >= clipRefs_.size()) return false;
    const size_t index = static_cast<size_t>(building.clip);
    const std::string name = "building_" + std::to_string(building.id) + "_" + std::to_string(building.x) + "_" +
                             std::to_string(building.y);
    if (NodeNameTaken(buildingNode_, name)) return false;
    SceneNode* node = buildingNode_->CreateChildSceneNode(
        name, Vector3(Nearest(32.0 * building.x), Nearest(-32.0 * building.y), 0.0f), Quaternion::IDENTITY);
    if (!node) return false;

    const PictureRef& ref = clipRefs_[index];
    ClipRecord* clip = GetPreloadedClip(index);
    // The preloaded clip is the quick way; without it this call waits as long as the source files
    // need.
    if (!clip) {
        if (SourceFileManager* sources = SourceFileManager::Instance()) {
            ResourceKey key = ResourceKey::FromMapRecord(&ref);
            clip = sources->GetPictureByKey(true, key, SourceFileManager::INFINITE_WAIT);
        }
    }
    if (!clip) return true;  // an empty building node

    const uint8_t clipCode = ref.bytes[14];
    const uint8_t grey = header_.greyLevel;
    for (const FrameRecord& frame : clip->frames) {
        if (!FrameOfClip(frame, clipCode)) continue;
        const int32_t group = PartRenderGroup(KindByte(frame));
        if (group < 0) continue;  // a kind without a render group is not drawn
        const int32_t kind = KindByte(frame) >> 4;

        auto sprite = std::make_unique<SimpleSprite>(ResourceKey::FromMapRecordEx(frame.frameCode, &ref), "building",
                                                     1, NoClockByte(frame) != 0, &frame);
        if (HalfAlphaByte(frame)) sprite->SetAlphaMode(3, 204);
        // Set after the fixed 204, so a part with both bytes set ends with the header's alpha.
        if (MapAlphaByte(frame)) sprite->SetAlphaMode(3, header_.mapAlpha);
        // Only kinds 1 and 2 are greyed; the higher kinds keep their colours.
        if (kind < 3 && GreyApplies(grey)) sprite->SetColorMode(6, grey, grey, grey);

        // Frame offsets are relative to the building's node and count downwards, hence the minus
        // sign.
        const Vector3 at(Nearest(frame.left), Nearest(-static_cast<double>(frame.top)), mapDepth_);
        SpriteEntity* entity = AddPart(node, name + PartSuffix(frame.frameCode), std::move(sprite), at);
        if (!entity) continue;
        entity->SetVisibilityFlags(4);
        entity->SetRenderGroup(static_cast<uint8_t>(group));
        entity->SetQueryFlags(2);
        if (kind == 3) {
            // Sorts as if it stood (h40 + h42) * 2 pixels further down.
            const int64_t lift = (static_cast<int64_t>(frame.headerShorts[2]) + frame.headerShorts[3]) * 2 * 65536;
            // The low 32 bits of the lift become the upper half of the bias. Shorts of 30 and 10
            // give 40 * 2 * 65536 = 0x500000, so the bias is 0x0050000000000000. Going through
            // unsigned types keeps the sign of a negative lift without shifting a negative number.
            const uint64_t upper = static_cast<uint32_t>(lift);
            entity->SetRenderOrderBias(static_cast<int64_t>(upper << 32));
        } else {
            entity->SetEffectiveRenderGroup(static_cast<uint8_t>(group));
            entity->SetTypeId(3);
        }
    }
    return true;
}

void MapManager::CreateBackground(const MapBackgroundRecord& record, int32_t index) {
    const std::string name = "building_Background_" + std::to_string(index);
    if (!buildingNode_ || NodeNameTaken(buildingNode_, name)) return;
    MapBackground bg;
    bg.clip = record.clip;

    ClipRecord* clip = nullptr;
    if (SourceFileManager* sources = SourceFileManager::Instance()) {
        ResourceKey key = ResourceKey::FromMapRecord(&record.clip);
        clip = sources->GetPictureByKey(true, key, SourceFileManager::INFINITE_WAIT);
    }
    if (!clip) {
        // Filed with loaded still false, so that UpdateBackgrounds passes over it.
        backgrounds_.push_back(bg);
        return;
    }
    bg.node = buildingNode_->CreateChildSceneNode(
        name, Vector3(Nearest(4.0 * record.x), Nearest(-4.0 * record.y), 0.0f), Quaternion::IDENTITY);
    bg.loaded = bg.node != nullptr;

    int32_t w = 0, h = 0;
    // The picture's size runs from its origin to the furthest right and bottom edge of any frame:
    // frames 0 to 200 and 150 to 250 give a width of 250. Frames of other clip codes count here
    // although they are not drawn.
    for (const FrameRecord& f : clip->frames) {
        w = std::max(w, static_cast<int32_t>(f.left) + f.width);
        h = std::max(h, static_cast<int32_t>(f.top) + f.height);
    }
    bg.halfWidth = static_cast<float>(w) / 2.0f;
    bg.halfHeight = static_cast<float>(h) / 2.0f;
    // A background at block (100, 50) that measures 400 x 300 has its centre at (400 + 200, -(200
    // + 150)) = (600, -350).
    bg.centreX = static_cast<float>(4.0 * record.x + bg.halfWidth);
    bg.centreY = static_cast<float>(-(4.0 * record.y + bg.halfHeight));
    if (bg.node) bg.node->SetPosition(bg.centreX, bg.centreY, -0.5f);

    // A factor that is zero, negative or not a number becomes 1, as it is divided by below.
    bg.factor = record.factor > 0.0f ? record.factor : 1.0f;
    // The box is the range of camera positions for which the background is moved. The drawn centre
    // is factor times as far from the camera as the true one, so the reach is divided by factor:
    // 16-block cells, half width 200 and factor 0.5 give (64 + 200) / 0.5 = 528.
    const float ex = (4.0f * cellWidth_ + bg.halfWidth) / bg.factor;
    const float ey = (4.0f * cellHeight_ + bg.halfHeight) / bg.factor;
    bg.box.SetExtents(Vector3(bg.centreX - ex, bg.centreY - ey, -0.5f), Vector3(bg.centreX + ex, bg.centreY + ey, 0.5f));

    const uint8_t clipCode = record.clip.bytes[14];
    for (const FrameRecord& frame : clip->frames) {
        if (!bg.node || !FrameOfClip(frame, clipCode)) continue;
        auto sprite = std::make_unique<SimpleSprite>(ResourceKey::FromMapRecordEx(frame.frameCode, &record.clip),
                                                     "building", 1, false, &frame);
        const Vector3 at(Nearest(frame.left), Nearest(-static_cast<double>(frame.top)), mapDepth_);
        SpriteEntity* entity = AddPart(bg.node, name + PartSuffix(frame.frameCode), std::move(sprite), at);
        if (!entity) continue;
        entity->SetVisibilityFlags(0x20000);
        entity->SetRenderGroup(0);
        entity->SetQueryFlags(32);
    }
    backgrounds_.push_back(bg);
}

// Answers true only when a new map was loaded; both a repeat of the current name and a failed load
// answer false. Goods and effects are removed in every case.
bool MapManager::ChangeMap(const std::string& path, int32_t x, int32_t y) {
    const std::string name = FileNameOf(path);
    if (GoodsManager* goods = GoodsManager::Instance()) goods->RemoveAllGoods();
    if (EffectManager* effects = EffectManager::Instance()) effects->ClearOnMapChange();
    PlayerManager* players = PlayerManager::Instance();

    // The same map keeps its content and is only centred anew.
    if (name == fileName_) {
        if (players) players->SetCameraMode(1);
        SetViewCentre(x, y);
        if (buildingNode_) buildingNode_->SetNeedUpdateRecursive(true);
        if (mapNode_) mapNode_->SetNeedUpdateRecursive(true);
        // A name whose file failed to load stays without a map.
        loaded_ = file_ != nullptr;
        if (!GameStarted() && players) players->ClearOtherPlayers();
        return false;
    }

    // Has to run before Unload, which clears the header and with it the old map's group.
    if (players) {
        if (GameStarted()) {
            players->HideMapGroup(static_cast<int16_t>(header_.mapGroup));
        } else {
            players->ClearOtherPlayers();
            players->RemoveOwnFromScene();
        }
    }
    Unload();
    const bool ok = ReadMapFile(path);
    if (ok) {
        if (players) {
            players->SetMapGroup(static_cast<int16_t>(header_.mapGroup));
            players->SetCameraMode(1);
        }
        SetViewCentre(x, y);
        loaded_ = true;
    } else {
        Unload();
    }
    // Stored after a failed load too, so asking for the same file again takes the short way above
    // and does not read it a second time.
    fileName_ = name;
    if (ok) {
        if (MiniMap* mini = MiniMap::Instance()) mini->LoadPicture(sections_[3], file_);
    }
    // Region size 16, no remembered path, and the waypoint graphs when the map has them.
    if (ok) pathFinder_.OnMapLoaded(file_, sections_[4]);
    return ok;
}

void MapManager::SetViewCentre(int32_t x, int32_t y) {
    // A block outside the map is ignored and the old centre stays. Without a map width and height
    // are 0, so every call ends here.
    if (x < 0 || y < 0 || x >= header_.width || y >= header_.height) return;
    viewCentreX_ = x;
    viewCentreY_ = y;
    SceneManager* scene = SceneManager::Instance();
    if (!scene) return;
    const Vector3 centre = BlockCentre(static_cast<float>(x), static_cast<float>(y));
    const float wx = centre.x;
    const float wy = centre.y;
    if (Camera* camera = scene->GetCamera()) {
        camera->SetPosition(Vector3(wx, wy, 0.0f));
        camera->MarkViewOutOfDate();
    }
    // Backgrounds move before the visible set is worked out, so that it sees them at their new
    // places.
    UpdateBackgrounds(wx, wy);
    scene->UpdateVisibleSet();
}

void MapManager::OnResize() {
    ComputeHalfView();
    SetViewCentre(viewCentreX_, viewCentreY_);
    ComputeCameraBounds();
}

// On a map narrower or lower than the screen the bounds cross: the left edge and the top edge
// win, so the map stays at the screen's top-left corner wherever the point lies.
bool MapManager::ClampCamera(Vector3& p) const {
    const Vector3 before = p;
    // The order of the checks decides when the bounds cross. On a 1024 wide screen a map of 200
    // blocks has a maximum of 288 and a minimum of 512: x = 400 first drops to 288 and then rises
    // to 512.
    if (p.x > camMaxX_) p.x = camMaxX_;
    if (p.x < camMinX_) p.x = camMinX_;
    if (p.y < camMinY_) p.y = camMinY_;
    if (p.y > camMaxY_) p.y = camMaxY_;
    return p.x != before.x || p.y != before.y;
}

// Shifts each background so that its centre appears at factor times its true distance from the
// camera. With centre 600, half width 200, factor 0.5 and the camera at 700, the node goes to 700
// - 50 - 200 = 450, so the centre shows at 650. Factor 1 leaves it fixed on the map. Outside its
// box a background keeps its last place.
void MapManager::UpdateBackgrounds(float camX, float camY) {
    for (const MapBackground& bg : backgrounds_) {
        if (!bg.loaded || !bg.node) continue;
        const Vector3& lo = bg.box.GetMinimum();
        const Vector3& hi = bg.box.GetMaximum();
        if (camX < lo.x || camX > hi.x || camY < lo.y || camY > hi.y) continue;
        bg.node->SetPosition(camX - (camX - bg.centreX) * bg.factor - bg.halfWidth,
                             camY + (bg.centreY - camY) * bg.factor + bg.halfHeight, -0.5f);
    }
}

void MapManager::UpdateBackgroundsIfCameraMoved() {
    if (!loaded_) return;
    SceneManager* scene = SceneManager::Instance();
    Camera* camera = scene ? scene->GetCamera() : nullptr;
    if (!camera) return;
    const Vector3& p = camera->GetPosition();
    // A still camera costs nothing here. SetViewCentre moves the backgrounds itself, so a new map
    // shown from the same position is still set up.
    if (p.x == lastCameraPos_.x && p.y == lastCameraPos_.y && p.z == lastCameraPos_.z) return;
    lastCameraPos_ = p;
    UpdateBackgrounds(p.x, p.y);
}

// Players, goods and effects are dropped before the scene is cleared, so that goods records, which
// hold bare node pointers, are gone by then. The map's own parts_ are not touched here.
void MapManager::ClearMapScene() {
    if (PlayerManager* players = PlayerManager::Instance()) players->DeleteAllPlayer();
    if (GoodsManager* goods = GoodsManager::Instance()) goods->RemoveAllGoods();
    if (EffectManager* effects = EffectManager::Instance()) effects->ClearMapEffects();
    if (SceneManager* scene = SceneManager::Instance()) scene->ClearScene();
}

}  // namespace quillon
