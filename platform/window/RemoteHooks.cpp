/*
 * Holds the single process-wide hook table, empty until set; it is never freed, so calls during
 * program exit still work.
 */
#include "platform/window/RemoteHooks.h"

namespace platform::window {
namespace {

RemoteWindowHooks& MutableRemoteHooks() {
    static auto* hooks = new RemoteWindowHooks();
    return *hooks;
}

}  // namespace

const RemoteWindowHooks& detail::RemoteHooks() {
    return MutableRemoteHooks();
}

void SetRemoteWindowHooks(const RemoteWindowHooks& hooks) {
    MutableRemoteHooks() = hooks;
}

}  // namespace platform::window
