#include "engine/core/exports/EngineCore.h"

#include "engine/core/HighResTimer.h"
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
    if (!fonts_) fonts_ = std::make_unique<FontManager>();
}

void EngineCore::EndInit() {
    if (firstStagePending_) {
        if (sources_) sources_->FinishSources();
        firstStagePending_ = false;
        if (frameRateTarget == 0) frameRateTarget = 25;
    }
    initialised_ = true;
}

bool EngineCore::Shutdown() {
    const bool wasInitialised = initialised_;
    initialised_ = false;
    if (loader_) loader_->StopThread();
    loader_.reset();
    fonts_.reset();
    sources_.reset();
    groups_.reset();
    return wasInitialised;
}

}  // namespace quillon
