/*
 * Decodes the sample installation's skin, Base64 text holding GBK bytes, hands it with its picture
 * to the toolkit, and undoes the toolkit's start when that fails.
 */
#include "tools/engine-demo/DemoSkin.h"

#include <FreeImage.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/text/TextCodec.h"
#include "toolkit/core/UI_clsInit.h"
#include "tools/uiwriter/Base64.h"

bool LoadDemoGameSkin(toolkit::UI_clsInit& init, const std::string& installDir) {
    std::ifstream in(installDir + "/UI/GameSkin.xml", std::ios::binary);
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, (installDir + "/UI/gameskin.png").c_str(), 0);
    if (!in || !bitmap) {
        // Either load may have failed, so a bitmap that did load has to be freed here.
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
    // The bitmap goes to the toolkit and is not unloaded here, unlike on the failure paths above.
    init.LoadSkinEx(kDemoSkin, platform::text::FromGbk(std::string(bytes->begin(), bytes->end())), bitmap);
    return true;
}

bool StartDemoToolkit(toolkit::UI_clsInit& init, platform::gfx::IDevice* device, platform::window::HWND hwnd,
                      const std::string& installDir, const char* what) {
    init.InitDX(device, hwnd, installDir + "/fonts/msyh.ttf", u"", "");
    if (LoadDemoGameSkin(init, installDir)) return true;
    std::fprintf(stderr, "no game skin in %s/UI: no %s\n", installDir.c_str(), what);
    // A caller that gets false has no toolkit left to release.
    init.Unload();
    return false;
}
