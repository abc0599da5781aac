/*
 * Turns the url setting into page addresses and hands them to the browser. SiteRoot's result
 * serves as `root` for SitePage, whose result OpenPage takes. An empty string passes through both
 * later steps, so an unset url opens no page and raises no error.
 */
#include "client/SiteRoot.h"

#include "client/clsIniFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/WebPage.h"
#include "platform/text/TextCodec.h"

namespace qxclient {

std::u16string SiteRoot(const std::string& platformFolder) {
    // The trailing slashes go because both uses below add their own.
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

std::u16string SitePage(const std::u16string& root, const std::u16string& path) {
    if (root.empty()) return root;
    std::u16string address = root + path;
    if (address.rfind(u"file://", 0) == 0 && address.back() == u'/') address += u"index.html";
    return address;
}

void OpenPage(const std::u16string& address) {
    if (address.empty()) return;
    if (!platform::sys::OpenWebPage(platform::text::ToUtf8(address))) {
        std::string opener;
        for (const std::string& part : platform::sys::WebPageOpener()) opener += (opener.empty() ? "" : " ") + part;
        throw platform::sys::VbError(platform::sys::err::kFileNotFound,
                                     "The web page opener could not be started: " + opener);
    }
}

}  // namespace qxclient
