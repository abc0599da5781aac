#include "engine/exports/EngineCore.h"

#include "engine/core/cursor/CursorPictureSource.h"
#include "engine/core/cursor/GameCursor.h"
#include "engine/core/clock/HighResTimer.h"
#include "engine/core/screen/MapEffect.h"
#include "engine/core/resources/NotificationQueue.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/screen/RenderQueue2D.h"
#include "engine/core/screen/ScreenLocker.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ErrorLog.h"
#include "engine/exports/WorkDir.h"
#include "engine/effects/DataFileLoader.h"
#include "engine/core/resources/FontManager.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/resources/TextureSettings.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/MovableObject.h"
#include "engine/core/scene/Node.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/effects/SoundManager.h"
#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/ModelManager.h"
#include "engine/scene3d/Root3D.h"
#include "engine/scene3d/ShaderRegistry.h"
#include "engine/world/CardDesk.h"
#include "engine/world/FlyCharManager.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/effects/ScreenParticleEffectManager.h"
#include "engine/world/GoodsManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/MiniMap.h"
#include "engine/world/PlayerManager.h"
#include "platform/system/Clock.h"

#include <fstream>
#include <mutex>

namespace quillon {

namespace {
EngineCore* g_engine = nullptr;
}  // namespace

EngineCore* CurrentEngine() { return g_engine; }
PlayerManager* CurrentPlayers() { return g_engine ? g_engine->GetPlayerManager() : nullptr; }
EngineCore* EngineCore::Instance() { return g_engine; }

EngineCore::EngineCore() {
    g_engine = this;
    Register(this);
    platform::sys::timeBeginPeriod(1);
    timer_ = std::make_unique<HighResTimer>();
    HighResTimer::SetEngineClock(timer_.get());
    frameStart = fpsWindowStart = static_cast<uint32_t>(timer_->NowMs());
}

EngineCore::~EngineCore() {
    Shutdown();
    if (HighResTimer::EngineClock() == timer_.get()) HighResTimer::SetEngineClock(nullptr);
    timer_.reset();
    platform::sys::timeEndPeriod(1);
    Unregister(this);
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
    root3D_ = std::make_unique<Root3D>(device_->GetDevice(), device_->GetDepthFormat());
    models_ = std::make_unique<ModelManager>();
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
    if (!flyChars_) flyChars_ = std::make_unique<FlyCharManager>();
    InstallDeviceHooks();
}

// Before a reset the queue lets its device objects go; after it the cursor and the queue make
// theirs again and the scene sets its default light on the new device state. The 3D side's
// surfaces go before the queue's objects and come back first.
void EngineCore::InstallDeviceHooks() {
    RenderDevice* device = RenderDevice::Instance();
    if (!device) return;
    device->SetCursorLink(cursor_.get());
    RenderQueue2D* queue = queue2D_.get();
    GameCursor* cursor = cursor_.get();
    SceneManager* scene = scene_.get();
    device->SetDeviceObjectHooks(
        [queue] {
            if (HardwareBufferManager* buffers = HardwareBufferManager::Instance()) buffers->ReleaseAll();
            if (queue) queue->OnLostDevice();
        },
        [queue, cursor, scene] {
            if (HardwareBufferManager* buffers = HardwareBufferManager::Instance()) buffers->RestoreAll();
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
        // The off-screen target of 3D pictures: 512 x 512, 32-bit ARGB.
        if (root3D_ && root3D_->GetRenderSystem()) root3D_->GetRenderSystem()->CreatePictureTarget(512, 512, 12);
        firstStagePending_ = false;
        Node::ProcessQueuedUpdates();
        if (scene_ && scene_->GetRootSceneNode()) scene_->GetRootSceneNode()->Update(true, false);
        // The shader registry and the particle renderer's distortion shader (0 when none).
        if (!shaders_ && device_) {
            shaders_ = std::make_unique<ShaderRegistry>(device_->GetDevice());
            distortionShader_ = shaders_->CreateDistortionShader();
        }
        CreateSoundManager();
        if (!desk_) desk_ = std::make_unique<CardDesk>();
        if (frameRateTarget == 0) frameRateTarget = 25;
    }
    // The particle manager is made at the first second stage (the loader thread builds its systems).
    // The effect manager comes before the particle manager; the clicker plays its effects.
    if (!initialised_ && !effects_) {
        effects_ = std::make_unique<EffectManager>();
        if (cursor_) {
            EffectManager* effects = effects_.get();
            GameCursor::ClickerHooks hooks;
            hooks.addEffect = [effects](int32_t number, int32_t kind, uint32_t packed) {
                const EffectAnchor at{kind, static_cast<int32_t>(packed)};
                return effects->AddEffect(static_cast<uint32_t>(number), at, at, 0, 0, 0.0f, 0);
            };
            hooks.preload = [effects](int32_t number) { effects->PreloadEffectParticles(static_cast<uint32_t>(number)); };
            cursor_->SetClickerHooks(std::move(hooks));
        }
    }
    if (!initialised_ && !particles_) {
        particles_ = std::make_unique<ParticleSystemManager>();
        particles_->distortionShader = distortionShader_;
        // The scene's particle passes: layer 1 after render group 9, 2 after 13, 0 after 15.
        if (scene_) scene_->SetParticlePassRenderer([this](uint32_t layer) {
            if (particles_) particles_->Render(static_cast<int32_t>(layer));
        });
    }
    if (!initialised_ && !screenEffects_) screenEffects_ = std::make_unique<ScreenParticleEffectManager>();
    // The game cursor loads its cursors, clicker and markers once, at the first second stage.
    if (!initialised_ && cursor_) cursor_->LoadAll();
    // The mini map turns its tag table into pictures once as well.
    if (!initialised_ && miniMap_) miniMap_->LoadTagPictures();
    // Goods get a star once its icon number is known.
    if (!initialised_ && goods_) goods_->CreateStarSprite();
    initialised_ = true;
}

// The sound manager: the engine clock, the sound folder (the last loose source of category 7
// that names a folder), the loader's sound lists. Without an audio device it plays silently and
// says so once in "Quillon.log".
void EngineCore::CreateSoundManager() {
    if (sound_) return;
    SoundManager::Options o;
    HighResTimer* timer = timer_.get();
    o.clock = [timer] { return static_cast<uint32_t>(timer->NowMs()); };
    if (const auto* loose = sources_ ? sources_->GetLooseSources(7) : nullptr) {
        for (const LooseSource& s : *loose)
            if (!s.path.empty() && (s.path.back() == '/' || s.path.back() == '\\')) o.soundFolder = s.path;
    }
    DataFileLoader* loader = loader_.get();
    o.findSoundList = [loader](uint32_t id) { return loader ? loader->FindSoundList(id) : nullptr; };
    o.log = [](const std::string& line) {
        // Once a process: a client that starts the engine again is not told again.
        static std::once_flag told;
        std::call_once(told, [&] {
            std::ofstream(WorkDir::MakePath(ErrorLog::kEndLogName), std::ios::app) << line << "\n";
        });
    };
    sound_ = std::make_unique<SoundManager>(std::move(o));
}

void EngineCore::BeginRender() {
    frameStart = static_cast<uint32_t>(GetTimeMs());
    RenderMapEffectStep();
    if (!worldRendering) return;
    if (notifications_) notifications_->Dispatch();
    if (players_) players_->Update();
    if (effects_) effects_->Update();
    if (particles_) particles_->Update();
    // After the effects: a text an ending effect hands over moves in the same frame.
    if (flyChars_) flyChars_->Update();
    if (loader_) loader_->CollectResults();
    // The card desk's update ends with the sound manager's update at the main camera.
    if (desk_) {
        desk_->Update();
    } else if (sound_ && mainCamera_) {
        sound_->Update(mainCamera_->GetPosition().x, mainCamera_->GetPosition().y);
    }
    if (scene_) scene_->UpdateAndRender();
    if (queue2D_) queue2D_->RenderLower(true);
    UpdateMousePick();
}

uint32_t EngineCore::EndRender() {
    if (particles_ && device_ && !device_->IsLost()) particles_->Render(3);
    if (device_ && !device_->IsLost()) {
        if (players_) players_->RenderBigPlayer();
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

// The object under the game cursor: a player's tag (kinds 129 and 130 for the labels of query
// flags 64 and 128) or a goods record, with the hover highlights following it. A pointer that left
// the window (or never came over it) is over nothing: what it last passed keeps no highlight.
void EngineCore::UpdateMousePick() {
    if (!scene_) return;
    PickId id{};
    uint32_t flags = 0;
    const bool pointerOver = cursor_ && cursor_->PointerOver();
    if (!pointerOver || !scene_->PickObject(pickType, id, flags)) {
        if (pickValid) {
            pickValid = false;
            if (goods_) goods_->SetHoverGoods(0);
            if (players_) players_->SetHoverPlayer(0, 0);
        }
        return;
    }
    if (flags == 4) {
        if (players_) players_->SetHoverPlayer(0, 0);
        if (goods_) goods_->SetHoverGoods(static_cast<int32_t>(id.word0));
        int32_t info[4] = {};
        pickValid = goods_ && goods_->GetGoodsPickInfo(static_cast<int32_t>(id.word0), info);
        if (pickValid) pick = QlPlayerTag{info[0], info[1], info[2], info[3]};
        return;
    }
    if (flags != 8 && flags != 64 && flags != 128) return;
    if (goods_) goods_->SetHoverGoods(0);
    const int32_t playerId = static_cast<int32_t>(id.word0);
    const int32_t part = flags == 8 ? 0 : flags == 64 ? 1 : 2;
    if (players_) players_->SetHoverPlayer(playerId, part);
    const PlayerTag* tag = players_ ? players_->GetPlayerTag(playerId) : nullptr;
    if (!tag) {
        pickValid = false;
        return;
    }
    pick = QlPlayerTag{tag->kind, tag->objectId, tag->lookKey, tag->index};
    if (flags == 64) pick.kind = 129;
    if (flags == 128) pick.kind = 130;
    pickValid = true;
}

bool EngineCore::Shutdown() {
    const bool wasInitialised = initialised_;
    initialised_ = false;
    firstStagePending_ = false;
    desk_.reset();
    // Effects and screen effects release their particle systems and sounds first.
    if (cursor_) cursor_->SetClickerHooks({});
    screenEffects_.reset();
    effects_.reset();
    if (particles_) particles_->DestroyAllSystems();
    if (scene_) scene_->SetParticlePassRenderer({});
    // The loader's thread stops first, before anything it uses goes.
    if (loader_) loader_->StopThread();
    if (RenderDevice* device = RenderDevice::Instance()) {
        if (cursor_) device->SetCursorLink(nullptr);
        if (queue2D_) device->SetDeviceObjectHooks({}, {});
    }
    flyChars_.reset();
    players_.reset();
    sound_.reset();
    locker_.reset();
    cursor_.reset();
    goods_.reset();
    map_.reset();
    // A screen element leaves its queue as it goes, so the mini map goes while the queue lives.
    miniMap_.reset();
    queue2D_.reset();
    if (root3D_) root3D_->Shutdown();
    models_.reset();
    shaders_.reset();
    distortionShader_ = 0;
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
    root3D_.reset();
    return wasInitialised;
}

}  // namespace quillon
