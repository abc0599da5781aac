/*
 * Holds the one backend pointer the window service runs on and decides what it points to. Native()
 * fills it on first use and falls back to headless when the choice yields null, while
 * SelectBackend() reports that failure to its caller. OpenDisplayFor() goes through
 * SelectBackend(), so it has to run before the first window: the pointer stays fixed while windows
 * are open.
 */
#include "platform/window/Backend.h"

#include "platform/window/NativeBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::window {
namespace {

detail::NativeBackend* g_backend = nullptr;

// QX_HEADLESS=1: the headless backend whatever display the environment names.
bool HeadlessSwitch() {
    const char* flag = std::getenv("QX_HEADLESS");
    return flag && std::strcmp(flag, "1") == 0;
}

bool HeadlessWanted() { return HeadlessSwitch() || NamedDisplay().empty(); }

detail::NativeBackend* Choose(BackendKind kind) {
    if (kind == BackendKind::Headless) return detail::HeadlessBackend();
    if (kind == BackendKind::Gtk) return detail::GtkBackend();
    if (HeadlessWanted()) return detail::HeadlessBackend();
    // A display named but not opened is no reason to run without one: null.
    return detail::GtkBackend();
}

}  // namespace

detail::NativeBackend& detail::Native() {
    if (!g_backend) g_backend = Choose(BackendKind::Automatic);
    if (!g_backend) g_backend = detail::HeadlessBackend();
    return *g_backend;
}

bool SelectBackend(BackendKind kind) {
    // With windows open nothing is switched; the answer only says whether the current backend
    // already satisfies the request.
    if (detail::WindowCount() > 0) return g_backend && (kind == BackendKind::Automatic ||
                                                        g_backend->Kind() == kind);
    detail::NativeBackend* chosen = Choose(kind);
    // A failed choice leaves the earlier backend in place.
    if (!chosen) return false;
    g_backend = chosen;
    return true;
}

std::string NamedDisplay() {
    // A variable set to an empty string counts as unset, so the next one is tried.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* name = std::getenv(variable); name && *name) return name;
    return {};
}

bool OpenDisplayFor(const char* program) {
    if (!HeadlessSwitch() && NamedDisplay().empty()) {
        std::fprintf(stderr, "%s: no display: DISPLAY is not set\n", program);
        return false;
    }
    if (SelectBackend(BackendKind::Automatic)) return true;
    std::fprintf(stderr, "%s: cannot open display %s\n", program, NamedDisplay().c_str());
    return false;
}

BackendKind ActiveBackend() {
    return detail::Native().Kind();
}

}  // namespace platform::window
