// MD5 of client texts and the process and window helpers of the clients.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Mod_MD5 {

// The lower-case hexadecimal MD5 of a text's ANSI (GBK) form, "" for the empty text.
// Only the first n bytes of the ANSI form are hashed, n being the text's number of characters:
// a text with k double-byte characters loses its last k bytes. The servers compute password
// and machine-code digests this way, so the quirk stays. A text whose ANSI form exceeds 32767
// bytes raises error 6 (overflow).
std::u16string MD5Text(const std::u16string& text);

// The text's ANSI form followed by one zero byte.
std::string TextToAnsiBytes(const std::u16string& text);
// Bytes of the text's ANSI form (error 6 beyond 32767).
int16_t AnsiByteCount(const std::u16string& text);

// Whether a process with the program file name runs ("" gives false), and how many do. Names
// compare without regard to case; a name with a folder part never matches.
bool Exitproc(const std::u16string& fileName);
int16_t Countproc(const std::u16string& fileName);

// Sends the window the system command "restore"; nothing for the handle 0. It goes through the
// window service unless another way is installed with SetWindowRestorer (null puts the window
// service back).
void RestoreWindow(intptr_t hwnd);
void SetWindowRestorer(std::function<void(intptr_t hwnd)> restorer);

}  // namespace Mod_MD5
