// The site both clients open pages under (exchange, download and news pages).
#pragma once

#include <string>

namespace qxclient {

// setting.ini [site] "url" of the platform client's folder `platformFolder`, ending with "/"; an
// address without a scheme names a page below that folder (file://). "" when it is not set.
std::u16string SiteRoot(const std::string& platformFolder);

}  // namespace qxclient
