#include "platform/window/Keyboard.h"

#include "platform/window/InputTranslator.h"

namespace platform::window {

int16_t GetKeyState(unsigned vk) {
    return input::IsKeyDown(vk) ? static_cast<int16_t>(0x8000) : 0;
}

}  // namespace platform::window
