// Start, stop and device: QL_BeginInitializeEx, QL_EndInitialize, QL_AddDeviceRef,
// QL_ReleaseDeviceRef, QL_EndEngine.
#include <cstdio>
#include <memory>

#include "engine/core/device/RenderDevice.h"
#include "engine/exports/EngineCore.h"
#include "engine/exports/ErrorLog.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/exports/ScreenSwitches.h"
#include "engine/exports/WorkDir.h"

using quillon::EngineCore;
using quillon::exports::Guarded;

namespace {

// The once-only guard of the start, and the engine it made.
bool g_started = false;
std::unique_ptr<EngineCore> g_engineOwner;

platform::gfx::IDevice* DrawingDevice() {
    quillon::RenderDevice* device = g_engineOwner ? g_engineOwner->GetRenderDevice() : nullptr;
    return device ? device->GetDevice() : nullptr;
}

}  // namespace

extern "C" {

// Opens the render device on the client's window and makes the first-stage managers; answers
// the drawing device, or null (a second start without a stop, or no device could be opened).
// After a failed start the started flag stays set until QL_EndEngine.
void* QL_BeginInitializeEx(intptr_t window, uint8_t windowed, int32_t width, int32_t height, const char* workDir) {
    if (g_started) return nullptr;
    g_started = true;
    quillon::WorkDir::Set(workDir);
    g_engineOwner = std::make_unique<EngineCore>();
    return g_engineOwner->Init(static_cast<platform::window::HWND>(window), windowed, width, height);
}

void QL_EndInitialize(void) {
    Guarded<void>("QL_EndInitialize", [] {
        if (g_started && g_engineOwner) g_engineOwner->EndInit();
    });
}

int32_t QL_AddDeviceRef(void) {
    return Guarded<int32_t>("QL_AddDeviceRef", [] {
        platform::gfx::IDevice* device = DrawingDevice();
        return device ? static_cast<int32_t>(device->AddRef()) : 0;
    });
}

int32_t QL_ReleaseDeviceRef(void) {
    return Guarded<int32_t>("QL_ReleaseDeviceRef", [] {
        platform::gfx::IDevice* device = DrawingDevice();
        return device ? static_cast<int32_t>(device->Release()) : 0;
    });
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
