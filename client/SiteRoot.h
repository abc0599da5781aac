// The site both clients open pages under (exchange, download and news pages).
#pragma once

#include <string>

namespace qxclient {

// setting.ini [site] "url" of the platform client's folder `platformFolder`, ending with "/"; an
// address without a scheme names a page below that folder (file://). "" when it is not set.
std::u16string SiteRoot(const std::string& platformFolder);

// The address of the page `path` ("" the root page, "duihuan/" a folder) below `root`: on a site
// in the program folder (file://) a folder's address names its index.html, as a web server
// answers for a folder. "" when `root` is empty.
std::u16string SitePage(const std::u16string& root, const std::u16string& path);

// Opens `address` in the desktop's browser without waiting for it. When the opener program
// cannot be started a run-time error (53) is raised for the caller's error trap to log; an
// empty address opens nothing.
void OpenPage(const std::u16string& address);

}  // namespace qxclient
