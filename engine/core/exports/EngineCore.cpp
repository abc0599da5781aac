#include "engine/core/exports/EngineCore.h"

#include "engine/core/CursorPictureSource.h"
#include "engine/core/GameCursor.h"
#include "engine/core/HighResTimer.h"
#include "engine/core/MapEffect.h"
#include "engine/core/NotificationQueue.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/RenderQueue2D.h"
#include "engine/core/ScreenLocker.h"
#include "engine/core/exports/EngineCoreAccess.h"
#include "engine/core/resources/DataFileLoader.h"
#include "engine/core/resources/FontManager.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/resources/TextureSettings.h"
#include "engine/core/scene/MovableObject.h"
#include "engine/core/scene/Node.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/world/GoodsManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/MiniMap.h"
#include "engine/world/PlayerManager.h"
#include "platform/system/Clock.h"

namespace quillon {

namespace {
EngineCore* g_engine = nullptr;
}  // namespace

EngineCore* CurrentEngine() { return g_engine; }
EngineCore* EngineCore::Instance() { return g_engine; }

EngineCore::EngineCore() {
    g_engine = this;
    platform::sys::timeBeginPeriod(1);
    timer_ = std::make_unique<HighResTimer>();
    frameStart = fpsWindowStart = static_cast<uint32_t>(timer_->NowMs());
}

EngineCore::~EngineCore() {
    Shutdown();
    timer_.reset();
    platform::sys::timeEndPeriod(1);
    if (g_engine == this) g_engine = nullptr;
}

int32_t EngineCore::GetTimeMs() { return timer_ ? timer_->NowMs() : 0; }

platform::gfx::IDevice* EngineCore::Init(platform::window::HWND window, uint32_t windowed, int32_t newWidth,
                                         int32_t newHeight) {
    if (firstStagePending_ || device_) return nullptr;
    width = newWidth;
    height = newHeight;
    if (!textureSettings_) textureSettings_ = std::make_unique<TextureSettings>(window);
    device_ = std::make_unique<RenderDevice>(window, windowed, static_cast<float>(newWidth),
                                             static_cast<float>(newHeight));
    firstStagePending_ = true;
    if (!device_->HasDevice()) {
        firstStagePending_ = false;
        device_.reset();
        return nullptr;
    }
    scene_ = std::make_unique<SceneManager>(static_cast<float>(newWidth), static_cast<float>(newHeight),
                                            device_.get());
    mainCamera_ = scene_->GetCamera();
    notifications_ = std::make_unique<NotificationQueue>();
    CreateResourceManagers();
    scene_->CreateDefaultLight();
    return device_->GetDevice();
}

void EngineCore::CreateResourceManagers() {
    if (!queue2D_) {
        HighResTimer* timer = timer_.get();
        queue2D_ = std::make_unique<RenderQueue2D>(RenderDevice::Instance(), [timer] { return timer->NowMs(); });
    }
    RenderDevice* device = RenderDevice::Instance();
    platform::gfx::IDevice* gfx = device ? device->GetDevice() : nullptr;
    if (!sources_) sources_ = std::make_unique<SourceFileManager>();
    if (!loader_) {
        HighResTimer* timer = timer_.get();
        loader_ = std::make_unique<DataFileLoader>(gfx, [timer] { return static_cast<uint32_t>(timer->NowMs()); });
    }
    if (!groups_) groups_ = std::make_unique<ResourceGroupManager>(gfx, device && device->HasPow2Textures());
    // Text textures (screen texts, the map caption) are made on the render device.
    if (!fonts_) fonts_ = std::make_unique<FontManager>(gfx);
    if (!miniMap_ && queue2D_) miniMap_ = std::make_unique<MiniMap>(*queue2D_);
    if (!map_) map_ = std::make_unique<MapManager>();
    if (!goods_) goods_ = std::make_unique<GoodsManager>();
    if (!cursor_) {
        cursor_ = std::make_unique<GameCursor>(*queue2D_);
        cursor_->SetPictureSource(ReadCursorPictureFromPacks);
    }
    if (!locker_) locker_ = std::make_unique<ScreenLocker>(*queue2D_);
    if (!players_) players_ = std::make_unique<PlayerManager>();
    InstallDeviceHooks();
}

// Before a reset the queue lets its device objects go; after it the cursor and the queue make
// theirs again and the scene sets its default light on the new device state.
void EngineCore::InstallDeviceHooks() {
    RenderDevice* device = RenderDevice::Instance();
    if (!device) return;
    device->SetCursorLink(cursor_.get());
    RenderQueue2D* queue = queue2D_.get();
    GameCursor* cursor = cursor_.get();
    SceneManager* scene = scene_.get();
    device->SetDeviceObjectHooks(
        [queue] {
            if (queue) queue->OnLostDevice();
        },
        [queue, cursor, scene] {
            if (cursor) cursor->RestoreAfterReset();
            if (queue) queue->OnResetDevice();
            if (scene) scene->CreateDefaultLight();
        });
}

void EngineCore::RenderMapEffectStep() {
    if (!effectWaiting) return;
    if (queue2D_ && queue2D_->RenderMapEffect()) return;
    effectWaiting = false;
    worldRendering = true;
    if (captionPending) {
        captionPending = false;
        if (gameStarted) ShowMapCaption();
    }
}

void EngineCore::PlayMapEffect() {
    worldRendering = false;
    effectWaiting = true;
    if (queue2D_ && queue2D_->GetMapEffect()) queue2D_->GetMapEffect()->Start();
}

bool EngineCore::ChangeMap(const std::string& path, int32_t x, int32_t y) {
    const bool loaded = map_ && map_->ChangeMap(path, x, y);
    OnMapChanged(path, map_ ? map_->GetMapName() : std::string());
    return loaded;
}

void EngineCore::SetGameStart(uint8_t started) {
    if (started != gameStarted) {
        if (players_) {
            players_->ClearOtherPlayers();
            players_->RemoveOwnFromScene();
        }
        // Emptied under the resource group manager's lock, which Clear takes.
        if (ResourceGroup* group = groups_ ? groups_->FindGroup("player") : nullptr) group->Clear();
    }
    gameStarted = started;
    mapName.clear();
}

void EngineCore::OnMapChanged(const std::string& path, const std::string& title) {
    mapTitle = title;
    if (locker_) locker_->ReleaseCaption();
    if (mapName.empty() && players_) players_->ClearOtherPlayers();
    if (!gameStarted) return;
    if (!mapName.empty() && !skipNextEffect && path != mapName) {
        captionPending = true;
        PlayMapEffect();
    } else {
        skipNextEffect = false;
        ShowMapCaption();
    }
    mapName = path;
}

void EngineCore::ShowMapCaption() {
    if (locker_) locker_->AddText(mapTitle, "screencaption", 0xFFFF0000u, ScreenLocker::CAPTION);
}

void EngineCore::EndInit() {
    if (firstStagePending_) {
        if (sources_) sources_->FinishSources();
        if (loader_) loader_->StartThread();
        firstStagePending_ = false;
        Node::ProcessQueuedUpdates();
        if (scene_ && scene_->GetRootSceneNode()) scene_->GetRootSceneNode()->Update(true, false);
        if (frameRateTarget == 0) frameRateTarget = 25;
    }
    // The particle manager is made at the first second stage (the loader thread builds its systems).
    if (!initialised_ && !particles_) particles_ = std::make_unique<ParticleSystemManager>();
    // The game cursor loads its cursors, clicker and markers once, at the first second stage.
    if (!initialised_ && cursor_) cursor_->LoadAll();
    // The mini map turns its tag table into pictures once as well.
    if (!initialised_ && miniMap_) miniMap_->LoadTagPictures();
    initialised_ = true;
}

void EngineCore::BeginRender() {
    frameStart = static_cast<uint32_t>(GetTimeMs());
    RenderMapEffectStep();
    if (!worldRendering) return;
    if (notifications_) notifications_->Dispatch();
    if (players_) players_->Update();
    if (particles_) particles_->Update();
    if (loader_) loader_->CollectResults();
    if (scene_) scene_->UpdateAndRender();
    if (queue2D_) queue2D_->RenderLower(true);
    UpdateMousePick();
}

uint32_t EngineCore::EndRender() {
    if (device_ && !device_->IsLost()) {
        if (queue2D_ && worldRendering) queue2D_->RenderUpper(true);
        device_->Present();
    } else if (device_) {
        // The device hooks restore the cursor, the queue and the default light on success.
        device_->TryReset();
    } else if (queue2D_ && worldRendering) {
        queue2D_->RenderUpper(true);
    }
    // Frames per second over windows of 500 ms; the frame that closes a window is not counted.
    if (frameStart - fpsWindowStart >= 500u) {
        framesPerSecond = 2 * frameCount;
        frameCount = 0;
        fpsWindowStart = frameStart;
    } else {
        ++frameCount;
    }
    return frameStart;
}

void EngineCore::ResizeScene(int32_t newWidth, int32_t newHeight, bool force) {
    if (newWidth <= 0 || newHeight <= 0) return;
    const bool changed = force || newWidth != width || newHeight != height;
    width = newWidth;
    height = newHeight;
    if (!changed) return;
    const float w = static_cast<float>(newWidth), h = static_cast<float>(newHeight);
    if (device_) device_->Resize(w, h);
    if (scene_) scene_->OnDeviceResize(w, h);
    if (map_) map_->OnResize();
    if (locker_) locker_->OnResize(newWidth, newHeight);
}

// Goods and players carry no pickable pictures yet: a pick of theirs finds no record.
void EngineCore::UpdateMousePick() {
    if (!scene_) return;
    PickId id{};
    uint32_t flags = 0;
    if (!scene_->PickObject(pickType, id, flags)) {
        pickValid = false;
        return;
    }
    if (flags == 4 || flags == 8 || flags == 64 || flags == 128) pickValid = false;
}

bool EngineCore::Shutdown() {
    const bool wasInitialised = initialised_;
    initialised_ = false;
    firstStagePending_ = false;
    if (particles_) particles_->DestroyAllSystems();
    // The loader's thread stops first, before anything it uses goes.
    if (loader_) loader_->StopThread();
    if (RenderDevice* device = RenderDevice::Instance()) {
        if (cursor_) device->SetCursorLink(nullptr);
        if (queue2D_) device->SetDeviceObjectHooks({}, {});
    }
    players_.reset();
    locker_.reset();
    cursor_.reset();
    goods_.reset();
    map_.reset();
    // A screen element leaves its queue as it goes, so the mini map goes while the queue lives.
    miniMap_.reset();
    queue2D_.reset();
    loader_.reset();
    // After the loader: the systems of its unfinished jobs are destroyed with it.
    particles_.reset();
    fonts_.reset();
    notifications_.reset();
    textureSettings_.reset();
    // Group entries point at the frame records of the sources: the groups go first.
    groups_.reset();
    sources_.reset();
    device_.reset();
    mainCamera_ = nullptr;
    scene_.reset();
    return wasInitialised;
}

}  // namespace quillon
