// One line of mixed Chinese and Latin text through both layout families, as the toolkit
// (measure, then render into a bitmap) and the engine's text sprites (string with outline) do.
#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/resources/FontManager.h"
#include "platform/text/TextCodec.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct Fonts {
    quillon::FontManager manager;
    std::string key = "yahei16";
    std::string line = platform::text::Utf8ToGbk("欢迎来到游戏大厅，祝您游戏愉快！Welcome 123");
    Fonts() { manager.CreateMyFontEx(kFont, key.c_str(), 16, 16); }
};

Fonts& Shared() {
    static Fonts fonts;
    return fonts;
}

void BM_CharSize(benchmark::State& state) {
    Fonts& f = Shared();
    int32_t w = 0, h = 0;
    for (auto _ : state) benchmark::DoNotOptimize(f.manager.GetCharSize(f.key.c_str(), f.line.c_str(), &w, &h, 1, 0));
}
BENCHMARK(BM_CharSize);

void BM_CharFiImg(benchmark::State& state) {
    Fonts& f = Shared();
    bool outline = state.range(0) != 0;
    for (auto _ : state) {
        FIBITMAP* b = f.manager.GetCharFiImg(f.key.c_str(), f.line.c_str(), 0xFFFFFFFF, 1, outline, 0, 0xFF000000);
        FreeImage_Unload(b);
    }
}
BENCHMARK(BM_CharFiImg)->Arg(0)->Arg(1);

void BM_StringFiImgBoxed(benchmark::State& state) {
    Fonts& f = Shared();
    for (auto _ : state) {
        FIBITMAP* b = f.manager.GetStringFiImg(f.key.c_str(), f.line.c_str(), 0xFFFFFFFF, 0, 1, 1, 0xFF000000);
        FreeImage_Unload(b);
    }
}
BENCHMARK(BM_StringFiImgBoxed);

}  // namespace
