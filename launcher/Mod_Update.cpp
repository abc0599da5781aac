/*
 * Builds the relative request paths as shared strings, which stay empty until the matching
 * function has run.
 */
#include "launcher/Mod_Update.h"

#include "platform/text/StringOps.h"

namespace Mod_Update {

std::u16string GameInfoPath, VersionXmlPath, NewInfoPath, ServerXmlPath;

namespace {
constexpr std::u16string_view kPublish = u"quarn_manage/xml/publish/";
}

// Id 5 gives "quarn_manage/xml/publish/5/gameinfo.xml"; the other two paths are the same for every
// id.
void MakeServerPaths(int32_t id) {
    GameInfoPath = std::u16string(kPublish) + platform::text::CStr(id) + u"/gameinfo.xml";
    NewInfoPath = std::u16string(kPublish) + u"newinfo.xml";
    ServerXmlPath = std::u16string(kPublish) + u"room_info.xml";
}

void MakeVersionXmlPath(int32_t id, std::u16string_view version) {
    VersionXmlPath = std::u16string(kPublish) + platform::text::CStr(id) + u"/" + std::u16string(version) + u".xml";
}

}  // namespace Mod_Update
