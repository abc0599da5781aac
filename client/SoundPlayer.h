// The engine's sound exports as both clients call them: background music (one at a time, its
// handle kept by the caller), interface sounds and game sounds placed at a seat. Paths are
// installation paths (backslashes allowed); the engine gets them as GBK with forward slashes.
// Each call runs under the error trap with the caller's procedure and module names, so a
// missing export is logged and the caller goes on.
#pragma once

#include <cstdint>
#include <string>

namespace SoundPlayer {

struct Caller {
    const char* procedure;
    const char* module;
};

std::string EnginePath(std::u16string path);
// Closes the music `handle` names when it is above 0; `handle` becomes 0.
void CloseMusic(const Caller& c, int32_t& handle);
// Sets the music group's volume to 0.3 and starts `path` as the music; `handle` holds its number.
void PlayMusic(const Caller& c, const std::string& path, int32_t& handle);
void PlayInterface(const Caller& c, const std::string& path);
// The engine's number of the started game sound, 0 when it could not be started.
int32_t PlayGame(const Caller& c, int32_t seat, const std::string& path, int32_t loop);

}  // namespace SoundPlayer
