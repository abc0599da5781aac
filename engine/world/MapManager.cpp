#include "engine/world/MapManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/RenderDevice.h"
#include "engine/core/exports/EngineCore.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/world/GoodsManager.h"
#include "engine/world/PlayerManager.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"

namespace quillon {

namespace {

MapManager* g_mapManager = nullptr;

void DeviceSize(float& w, float& h) {
    w = h = 0.0f;
    if (RenderDevice* device = RenderDevice::Instance()) device->GetDeviceSize(w, h);
}

bool GameStarted() {
    EngineCore* engine = EngineCore::Instance();
    return engine && engine->gameStarted != 0;
}

std::string TrimName(const std::array<char, 16>& bytes) {
    std::string s(bytes.data(), strnlen(bytes.data(), bytes.size()));
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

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

int32_t MapManager::Now() const {
    if (clock_) return clock_();
    EngineCore* engine = EngineCore::Instance();
    return engine ? engine->GetTimeMs() : 0;
}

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
    halfViewWidth_ = static_cast<int32_t>(static_cast<int32_t>(std::ceil(w)) * 0.125);
    halfViewHeight_ = static_cast<int32_t>(static_cast<int32_t>(std::ceil(h)) * 0.125);
}

void MapManager::ComputeCameraBounds() {
    float w = 0, h = 0;
    DeviceSize(w, h);
    camMinX_ = w / 2.0f;
    camMaxY_ = -(h / 2.0f);
    camMaxX_ = 4.0f * header_.width - w / 2.0f;
    camMinY_ = -(4.0f * header_.height - h / 2.0f);
}

void MapManager::CloseFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void MapManager::Reset() {
    fileName_.clear();
    mapLayer_ = 100;
    CloseFile();
    grid_.Clear();
    header_ = MapFileHeader{};
    sections_.fill(0);
    loaded_ = false;
    viewCentreX_ = viewCentreY_ = 0;
    mapName_.clear();
    lastAgeingTime_ = Now();
}

void MapManager::Unload() {
    loaded_ = false;
    CloseFile();
    sections_.fill(0);
    header_ = MapFileHeader{};
    grid_.Clear();
}

// A refused file leaves nothing behind: no open file, no header, no grid.
void MapManager::Fail() {
    CloseFile();
    header_ = MapFileHeader{};
    sections_.fill(0);
    grid_.Clear();
    mapName_.clear();
    mapLayer_ = 100;
}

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
        if (i < kOneBasedSections && v > 0) --v;
        sections_[i] = v;
    }

    // Walk flags that the file does not hold read as blocked.
    const size_t blocks = static_cast<size_t>(header_.width) * static_cast<size_t>(header_.height);
    std::vector<uint8_t> flags(blocks, BlockGrid::kOutside);
    if (blocks > 0) {
        size_t got = std::fread(flags.data(), 1, blocks, file_);
        (void)got;
    }
    grid_.Assign(header_.width, header_.height, std::move(flags));

    cellWidth_ = header_.cellWidth == 0 ? 16 : header_.cellWidth;
    cellHeight_ = header_.cellHeight == 0 ? 12 : header_.cellHeight;
    halfCellWidth_ = cellWidth_ / 2;
    halfCellHeight_ = cellHeight_ / 2;
    return true;
}

bool MapManager::ChangeMap(const std::string& path, int32_t x, int32_t y) {
    const std::string name = FileNameOf(path);
    if (GoodsManager* goods = GoodsManager::Instance()) goods->RemoveAllGoods();
    PlayerManager* players = PlayerManager::Instance();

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
    fileName_ = name;
    return ok;
}

void MapManager::SetViewCentre(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= header_.width || y >= header_.height) return;
    viewCentreX_ = x;
    viewCentreY_ = y;
    SceneManager* scene = SceneManager::Instance();
    if (!scene) return;
    const float wx = 4.0f * x + 2.0f;
    const float wy = -(4.0f * y + 2.0f);
    if (Camera* camera = scene->GetCamera()) {
        camera->SetPosition(Vector3(wx, wy, 0.0f));
        camera->MarkViewOutOfDate();
    }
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
    if (p.x > camMaxX_) p.x = camMaxX_;
    if (p.x < camMinX_) p.x = camMinX_;
    if (p.y < camMinY_) p.y = camMinY_;
    if (p.y > camMaxY_) p.y = camMaxY_;
    return p.x != before.x || p.y != before.y;
}

void MapManager::UpdateBackgrounds(float, float) {}

void MapManager::UpdateBackgroundsIfCameraMoved() {
    if (!loaded_) return;
    SceneManager* scene = SceneManager::Instance();
    Camera* camera = scene ? scene->GetCamera() : nullptr;
    if (!camera) return;
    const Vector3& p = camera->GetPosition();
    if (p.x == lastCameraPos_.x && p.y == lastCameraPos_.y && p.z == lastCameraPos_.z) return;
    lastCameraPos_ = p;
    UpdateBackgrounds(p.x, p.y);
}

void MapManager::ClearMapScene() {
    if (PlayerManager* players = PlayerManager::Instance()) players->DeleteAllPlayer();
    if (GoodsManager* goods = GoodsManager::Instance()) goods->RemoveAllGoods();
    if (SceneManager* scene = SceneManager::Instance()) scene->ClearScene();
}

}  // namespace quillon
