// Start, stop and device: QL_BeginInitializeEx, QL_EndInitialize, QL_AddDeviceRef,
// QL_ReleaseDeviceRef, QL_EndEngine.
#include <cstdio>
#include <memory>

#include "engine/core/exports/EngineCore.h"
#include "engine/core/exports/ErrorLog.h"
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"
#include "engine/core/exports/ScreenSwitches.h"
#include "engine/core/exports/WorkDir.h"

using quillon::EngineCore;
using quillon::exports::Guarded;

namespace {

// The once-only guard of the start, and the engine it made.
bool g_started = false;
std::unique_ptr<EngineCore> g_engineOwner;

}  // namespace

extern "C" {

// The render device is not opened by this form of the engine: the start makes the engine
// object and the managers that need no device, and answers null as a start whose device could
// not be opened does. The started flag stays set until QL_EndEngine.
void* QL_BeginInitializeEx(intptr_t window, uint8_t windowed, int32_t width, int32_t height, const char* workDir) {
    (void)window;
    (void)windowed;
    if (g_started) return nullptr;
    g_started = true;
    quillon::WorkDir::Set(workDir);
    g_engineOwner = std::make_unique<EngineCore>();
    EngineCore* engine = g_engineOwner.get();
    if (engine->FirstStagePending()) return nullptr;
    engine->width = width;
    engine->height = height;
    engine->CreateResourceManagers();
    engine->SetFirstStagePending(false);
    return nullptr;
}

void QL_EndInitialize(void) {
    Guarded<void>("QL_EndInitialize", [] {
        if (g_started && g_engineOwner) g_engineOwner->EndInit();
    });
}

int32_t QL_AddDeviceRef(void) {
    return Guarded<int32_t>("QL_AddDeviceRef", [] { return 0; });  // no device
}

int32_t QL_ReleaseDeviceRef(void) {
    return Guarded<int32_t>("QL_ReleaseDeviceRef", [] { return 0; });  // no device
}

int32_t QL_EndEngine(void) {
    return Guarded<int32_t>("QL_EndEngine", [] {
        if (!g_engineOwner) {
            std::string path = quillon::WorkDir::MakePath(quillon::ErrorLog::kEndLogName);
            if (std::FILE* file = std::fopen(path.c_str(), "ab+")) {
                std::fputs("QL_EndEngine\n", file);
                std::fclose(file);
            }
            return 0;
        }
        const bool ran = g_engineOwner->Shutdown();
        g_engineOwner.reset();
        g_started = false;
        quillon::ScreenSwitches::UnlockOperation();
        return ran ? 1 : 0;
    });
}

}  // extern "C"
