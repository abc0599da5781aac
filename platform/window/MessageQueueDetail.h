// Inside the window service: queueing with a time stamp or a text payload, and dropping
// the messages of a destroyed window.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>
#include <string>

namespace platform::window::detail {

void PostTimed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint32_t time);
void PostWithText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::u16string text,
                  uint32_t time);
void DropMessagesOf(HWND hwnd);

}  // namespace platform::window::detail
