// A skin document (GBK text) with a 64 x 64 skin bitmap: parsed, looked up and released.
#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/text/TextCodec.h"
#include "tests/toolkit/fuzz/FuzzToolkit.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toolkit;
    fuzz::EnsureToolkit();
    // The explicit size keeps zero bytes inside the input; a plain C string would end at the first
    // one.
    const std::string gbk(reinterpret_cast<const char*>(data), size);
    ParseSkinText(platform::text::FromGbk(gbk), u"dating", FreeImage_Allocate(64, 64, 32));
    for (const char16_t* kind : {u"Form", u"Button", u"ScrollBar", u"ProgressBar", u"ComboBox", u"Tooltip", u"Other"}) {
        // Names of each kind are looked up among the buttons, so the lookup also gets names listed
        // under other kinds.
        for (const auto& name : GetSkinInfo(u"dating", kind)) FindSkinElement(u"dating", SkinSection::Buttons, name);
        GetSkinInfo(u"", kind);
    }
    UnLoadSkin();
    return 0;
}
