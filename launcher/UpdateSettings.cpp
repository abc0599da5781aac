#include "launcher/UpdateSettings.h"

#include "launcher/Cls_IniFile.h"
#include "launcher/Mod_Function.h"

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

}  // namespace UpdateSettings
