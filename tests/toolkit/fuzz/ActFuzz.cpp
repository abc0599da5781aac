// An image pack from the bytes: its index read, every key's first frame decoded into a texture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/toolkit/fuzz/FuzzToolkit.h"
#include "toolkit/core/UI_clsGetImg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toolkit;
    fuzz::EnsureToolkit();
    UI_clsGetImg reader;
    const int32_t n = reader.InitFromBytes(std::vector<uint8_t>(data, data + size));
    const auto index = reader.Index();
    for (int32_t i = 0; i < n && i < 64; ++i) {
        int32_t w = 0, h = 0, x = 0, y = 0;
        reader.GetImgData_Ex(static_cast<int32_t>(index[i].first), &w, &h, &x, &y);
        std::vector<uint8_t> blob;
        reader.GetHeadImgData(static_cast<int32_t>(index[i].first), &blob, &w, &h);
    }
    return 0;
}
