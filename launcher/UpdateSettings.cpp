/*
 * Reads two optional settings from update.ini in the launcher folder. Each query opens the file
 * afresh, so an edit takes effect at the next call.
 */
#include "launcher/UpdateSettings.h"

#include "launcher/Cls_IniFile.h"
#include "launcher/Mod_Function.h"
#include "platform/net/Connectivity.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace UpdateSettings {

namespace {

// Opens the installation's update.ini in `ini`; false when there is none.
bool OpenSettings(Cls_IniFile& ini) {
    const std::string path = Mod_Function::AppPath() + "/" + kFileName;
    if (!Mod_Function::FileExists(path, u"update.ini")) return false;
    ini.SetINIFileName(Mod_Function::FromPath(path));
    return true;
}

}  // namespace

int32_t DescriptorPort() {
    Cls_IniFile ini;
    if (!OpenSettings(ini)) return kDefaultPort;
    int32_t port = 0;
    // A missing, unreadable or out-of-range port such as 70000 falls through to the default.
    if (Mod_Function::LeadingNumber(ini.GetIniKey(u"Update", u"Port"), port) && port > 0 && port <= 65535)
        return port;
    return kDefaultPort;
}

bool NamesLoopbackServer() {
    Cls_IniFile ini;
    if (!OpenSettings(ini)) return false;
    // Looks at Server1 to Server10 and stops at the first loopback host; a gap in the numbering
    // does not end the search.
    for (int32_t i = 1; i <= 10; ++i) {
        const std::u16string host = Mod_Function::Trim(ini.GetIniKey(u"Update", u"Server" + platform::text::CStr(i)));
        if (platform::net::IsLoopbackHost(platform::text::ToUtf8(host))) return true;
    }
    return false;
}

}  // namespace UpdateSettings
