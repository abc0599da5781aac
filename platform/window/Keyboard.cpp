/*
 * Combines held and lock state into one value: a held CapsLock that is on gives 0x8001, negative
 * as int16_t.
 */
#include "platform/window/Keyboard.h"

#include "platform/window/InputTranslator.h"

namespace platform::window {

int16_t GetKeyState(unsigned vk) {
    return static_cast<int16_t>((input::IsKeyDown(vk) ? 0x8000 : 0) | (input::IsLockOn(vk) ? 1 : 0));
}

}  // namespace platform::window
