// Request paths of the update descriptors of a target, relative to the server root.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Mod_Update {

extern std::u16string GameInfoPath;    // .../publish/<id>/gameinfo.xml
extern std::u16string VersionXmlPath;  // .../publish/<id>/<installed version>.xml
extern std::u16string NewInfoPath;     // .../publish/newinfo.xml
extern std::u16string ServerXmlPath;   // .../publish/room_info.xml

void MakeServerPaths(int32_t id);
void MakeVersionXmlPath(int32_t id, std::u16string_view version);

}  // namespace Mod_Update
