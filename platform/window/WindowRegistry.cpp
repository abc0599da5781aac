/*
 * Hands out window handles and keeps the map from handle to record behind one mutex. A handle
 * holds the process id above a 20-bit count, so its origin can be told from the number alone, and
 * Find refuses foreign handles before it touches the map. Records are shared, so one obtained from
 * Find outlives RemoveWindow while the caller holds it.
 */
#include "platform/window/WindowRegistry.h"

#include "platform/window/RemoteWindows.h"

#include <atomic>
#include <map>
#include <unistd.h>

namespace platform::window {
namespace detail {
namespace {

constexpr int kCountBits = 20;

std::map<HWND, std::shared_ptr<WindowState>>& Map() {
    // Never deleted, so it can still be used while static objects are destroyed at exit.
    static auto* map = new std::map<HWND, std::shared_ptr<WindowState>>();
    return *map;
}

}  // namespace

std::mutex& RegistryMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

HWND AllocateHandle() {
    static std::atomic<uint32_t> counter{0};
    uint32_t n = ++counter & ((1u << kCountBits) - 1);
    // The count skips 0 when it wraps. Process 5 with count 3 gives 5 * 1048576 + 3 = 5242883.
    if (n == 0) n = ++counter & ((1u << kCountBits) - 1);
    return (static_cast<HWND>(getpid()) << kCountBits) | n;
}

void AddWindow(std::shared_ptr<WindowState> state) {
    std::lock_guard lock(RegistryMutex());
    Map()[state->hwnd] = std::move(state);
}

void RemoveWindow(HWND hwnd) {
    std::lock_guard lock(RegistryMutex());
    Map().erase(hwnd);
}

std::shared_ptr<WindowState> Find(HWND hwnd) {
    if (!IsLocalHandle(hwnd)) return nullptr;  // also after fork: the parent's windows
    std::lock_guard lock(RegistryMutex());
    auto it = Map().find(hwnd);
    return it == Map().end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<WindowState>> AllWindows() {
    std::vector<std::shared_ptr<WindowState>> all;
    std::lock_guard lock(RegistryMutex());
    for (auto& [h, s] : Map())
        if (IsLocalHandle(h)) all.push_back(s);
    return all;  // handles rise with creation, so the map's order is creation order
}

size_t WindowCount() {
    return AllWindows().size();
}

}  // namespace detail

bool IsLocalHandle(HWND hwnd) {
    return hwnd > 0 && (hwnd >> detail::kCountBits) == static_cast<HWND>(getpid());
}

}  // namespace platform::window
