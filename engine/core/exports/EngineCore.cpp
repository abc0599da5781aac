#include "engine/core/exports/EngineCore.h"

#include "engine/core/CursorPictureSource.h"
#include "engine/core/GameCursor.h"
#include "engine/core/HighResTimer.h"
#include "engine/core/MapEffect.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/RenderQueue2D.h"
#include "engine/core/ScreenLocker.h"
#include "engine/core/exports/EngineCoreAccess.h"
#include "engine/core/resources/DataFileLoader.h"
#include "engine/core/resources/FontManager.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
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

void EngineCore::CreateResourceManagers() {
    if (!sources_) sources_ = std::make_unique<SourceFileManager>();
    if (!loader_) {
        HighResTimer* timer = timer_.get();
        loader_ = std::make_unique<DataFileLoader>(nullptr, [timer] { return static_cast<uint32_t>(timer->NowMs()); });
    }
    if (!groups_) groups_ = std::make_unique<ResourceGroupManager>();
    if (!fonts_) {
        // Text textures (screen texts, the map caption) are made on the render device.
        RenderDevice* device = RenderDevice::Instance();
        fonts_ = std::make_unique<FontManager>(device ? device->GetDevice() : nullptr);
    }
    CreateScreenManagers();
}

void EngineCore::CreateScreenManagers() {
    RenderDevice* device = RenderDevice::Instance();
    if (!queue2D_) {
        HighResTimer* timer = timer_.get();
        queue2D_ = std::make_unique<RenderQueue2D>(device, [timer] { return timer->NowMs(); });
    }
    if (!cursor_) {
        cursor_ = std::make_unique<GameCursor>(*queue2D_);
        cursor_->SetPictureSource(ReadCursorPictureFromPacks);
    }
    if (!locker_) locker_ = std::make_unique<ScreenLocker>(*queue2D_);
    if (device) {
        device->SetCursorLink(cursor_.get());
        RenderQueue2D* queue = queue2D_.get();
        GameCursor* cursor = cursor_.get();
        device->SetDeviceObjectHooks([queue] { queue->OnLostDevice(); },
                                     [queue, cursor] {
                                         cursor->RestoreAfterReset();
                                         queue->OnResetDevice();
                                     });
    }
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

void EngineCore::OnMapChanged(const std::string& path, const std::string& title) {
    mapTitle = title;
    if (locker_) locker_->ReleaseCaption();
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
        firstStagePending_ = false;
        if (frameRateTarget == 0) frameRateTarget = 25;
    }
    // The game cursor loads its cursors, clicker and markers once, at the first second stage.
    if (!initialised_ && cursor_) cursor_->LoadAll();
    initialised_ = true;
}

bool EngineCore::Shutdown() {
    const bool wasInitialised = initialised_;
    initialised_ = false;
    if (loader_) loader_->StopThread();
    if (RenderDevice* device = RenderDevice::Instance()) {
        if (cursor_) device->SetCursorLink(nullptr);
        if (queue2D_) device->SetDeviceObjectHooks({}, {});
    }
    locker_.reset();
    cursor_.reset();
    queue2D_.reset();
    loader_.reset();
    fonts_.reset();
    sources_.reset();
    groups_.reset();
    return wasInitialised;
}

}  // namespace quillon
