// Conversions between the three text worlds of the system:
//  - UTF-16 (std::u16string): how the clients, the toolkit and the launcher hold text;
//  - GBK bytes (std::string): the engine's exports, the wire and the installation's files;
//  - UTF-8 (std::string): GTK, the clipboard, file names and the terminal.
// A character the target cannot hold becomes "?". Invalid input bytes become "?" too.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

std::string ToGbk(std::u16string_view text);
std::u16string FromGbk(std::string_view gbk);

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view utf8);

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace platform::text
