#include "launcher/UpdateSettings.h"

#include "launcher/Cls_IniFile.h"
#include "launcher/Mod_Function.h"
#include "platform/net/Connectivity.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace UpdateSettings {

int32_t DescriptorPort() {
    const std::string path = Mod_Function::AppPath() + "/" + kFileName;
    if (!Mod_Function::FileExists(path, u"update.ini")) return kDefaultPort;
    Cls_IniFile ini;
    ini.SetINIFileName(Mod_Function::FromPath(path));
    int32_t port = 0;
    if (Mod_Function::LeadingNumber(ini.GetIniKey(u"Update", u"Port"), port) && port > 0 && port <= 65535)
        return port;
    return kDefaultPort;
}

bool NamesLoopbackServer() {
    const std::string path = Mod_Function::AppPath() + "/" + kFileName;
    if (!Mod_Function::FileExists(path, u"update.ini")) return false;
    Cls_IniFile ini;
    ini.SetINIFileName(Mod_Function::FromPath(path));
    for (int32_t i = 1; i <= 10; ++i) {
        const std::u16string host = Mod_Function::Trim(ini.GetIniKey(u"Update", u"Server" + platform::text::CStr(i)));
        if (platform::net::IsLoopbackHost(platform::text::ToUtf8(host))) return true;
    }
    return false;
}

}  // namespace UpdateSettings
