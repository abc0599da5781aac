#include "client/SiteRoot.h"

#include "client/clsIniFile.h"
#include "platform/text/TextCodec.h"

namespace qxclient {

std::u16string SiteRoot(const std::string& platformFolder) {
    std::string folder = platformFolder;
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    clsIniFile ini;
    ini.SetINIFileName(platform::text::FromUtf8(folder + "/setting.ini"));
    std::u16string url = ini.GetIniKey(u"site", u"url");
    if (url.empty()) return url;
    if (url.find(u"://") == std::u16string::npos) url = u"file://" + platform::text::FromUtf8(folder) + u"/" + url;
    if (url.back() != u'/') url += u'/';
    return url;
}

}  // namespace qxclient
