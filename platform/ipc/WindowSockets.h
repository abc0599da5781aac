// Inside the ipc service: the sockets of this process's windows, their caption files and
// the reading of what arrives on them.
#pragma once

#include "platform/window/Types.h"

#include <string_view>
#include <vector>

namespace platform::ipc {

void OpenWindowSocket(window::HWND hwnd, std::u16string_view title);
void CloseWindowSocket(window::HWND hwnd);
void WriteWindowTitle(window::HWND hwnd, std::u16string_view title);
// Reads every waiting datagram and posts its message to the window.
void ReceiveOnWindowSockets();
std::vector<int> WindowSocketDescriptors();

}  // namespace platform::ipc
