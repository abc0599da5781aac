// The launcher's small services: its folder, its (silent) log sink, version texts and version
// numbers, the size text of the update window, file tests, file length, the update-server
// table, the installed version of a target folder and a delete that retries.
//
// Texts are UTF-16 as the launcher holds them; paths are paths of this machine (UTF-8, "/").
// A target folder part is "/" for the platform or "/games/<name>/" for a game.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Mod_Function {

// The launcher folder: the folder of the running program, without a trailing "/". Tests point
// it at a temporary installation.
const std::string& AppPath();
void SetAppPath(std::string folder);

// The error text of a trapped failure: place + " 出错：" + number + ":" + description + " " +
// detail, handed to LogDebug.
void LogError(std::u16string_view place, std::u16string_view detail, int number,
              std::u16string_view description);

// The launcher's only log sink. It keeps no log: the text is dropped unless a test listens.
void LogDebug(std::u16string_view text);
void SetLogListener(std::function<void(const std::u16string&)> listener);

// Version text a.b.c.d with every number 0..255 (blanks around numbers and leading zeros allowed).
bool isValidIP(std::u16string_view text);

// Version text -> signed 32-bit number ((a*256+b)*256+c)*256+d; 0 for fewer than three fields
// or a value outside the signed 32-bit range. Three fields are b.c.d.
int32_t get_long(std::u16string_view text);

// Version number -> text; the highest byte reads as a signed number.
std::u16string LongToVersion(int32_t number);

// "1023B", "1.50KB", "12.00MB", "1.00GB", "1.00TB".
std::u16string FormatSize(double size);

// True when `path` is an ordinary file whose name equals `name` (letter case ignored).
bool FileExists(const std::string& path, std::u16string_view name);

// True when `parent` + `name` is a file or folder of that name (letter case ignored).
bool FolderExists(const std::string& parent, std::u16string_view name);

// True when the file is there (the archive attribute has no meaning here).
bool FileExistsArchive(const std::string& path);

// Length of the file in bytes; a missing file is created empty; 0 on failure.
double init_file(const std::string& path);

// The ten update servers, filled by GetServerList.
extern std::array<std::u16string, 10> ServerList;
void GetServerList();

// Reads "ver" of section "ver" of AppPath() + folderPart + "ver.ini" into `version` (left as it
// was when the file is missing); true when that text is a valid version text.
bool ReadLocalVersion(std::u16string_view folderPart, std::u16string& version);

// Deletes the file, retrying 30 times 100 ms apart while the delete fails; between tries the
// pump hook handles pending window messages. True when the file is gone.
bool DeleteFileRetry(const std::string& path);

// Lets the launcher handle its pending window messages and timer events (through the pump
// hook the update window installs; nothing without one).
void DoEvents();
void SetPumpHook(std::function<void()> pump);

// Text helpers of the launcher.
std::u16string Trim(std::u16string_view text);       // blanks at both ends
std::string PathText(std::u16string_view text);      // UTF-16 path -> UTF-8, "\" -> "/"
std::u16string FromPath(std::string_view path);      // UTF-8 path -> UTF-16

// The leading decimal number of a text (blanks before it skipped, an optional sign): false
// when there is none or it does not fit a signed 32-bit integer.
bool LeadingNumber(std::u16string_view text, int32_t& value);

}  // namespace Mod_Function
