#include "tools/engine-demo/DemoSkin.h"

#include <FreeImage.h>

#include <fstream>
#include <sstream>

#include "platform/text/TextCodec.h"
#include "toolkit/core/UI_clsInit.h"
#include "tools/uiwriter/Base64.h"

bool LoadDemoGameSkin(toolkit::UI_clsInit& init, const std::string& installDir) {
    std::ifstream in(installDir + "/UI/GameSkin.xml", std::ios::binary);
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, (installDir + "/UI/gameskin.png").c_str(), 0);
    if (!in || !bitmap) {
        if (bitmap) FreeImage_Unload(bitmap);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto bytes = qx::uiwriter::Base64Decode(text.str());
    if (!bytes) {
        FreeImage_Unload(bitmap);
        return false;
    }
    init.LoadSkinEx(kDemoSkin, platform::text::FromGbk(std::string(bytes->begin(), bytes->end())), bitmap);
    return true;
}
