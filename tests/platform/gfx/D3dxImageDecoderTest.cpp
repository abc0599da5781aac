/*
 * Checks picture decoding by round trip: small images are encoded in memory through FreeImage,
 * decoded again and compared with the source pixels as 0xAARRGGBB values. The source alpha
 * survives where the file carries it and becomes 0xFF where it does not. Failing input must return
 * false and leave the output image empty. The later tests cover the in-place and resizing helpers,
 * whose expected pixels are worked out by hand.
 */
#include "platform/gfx/ImageDecoder.h"

#include "tests/platform/gfx/D3dxImageFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace platform::gfx;
using gfxtest::EncodeImage;
using gfxtest::MakeImage;

namespace {

// A 3 x 2 picture with distinct pixels and alpha values, so that row order, channel order and
// alpha handling all show.
Image Sample() {
    Image img(3, 2);
    img.At(0, 0) = 0xFF102030;
    img.At(1, 0) = 0x80FF0000;
    // Alpha 0 over a non-zero colour: a 32-bit PNG must bring it back as 0x0000FF00, not as
    // cleared black.
    img.At(2, 0) = 0x0000FF00;
    img.At(0, 1) = 0xFF0000FF;
    img.At(1, 1) = 0xC0A0B0C0;
    img.At(2, 1) = 0xFFFFFFFF;
    return img;
}

}  // namespace

TEST(D3dxImageDecoder, DecodesPngWithAlphaTopDown) {
    const Image src = Sample();
    const auto png = EncodeImage(src, FIF_PNG, 32);
    // EncodeImage returns an empty vector when FreeImage cannot save the format, so a broken
    // fixture stops the test before the decoder is blamed.
    ASSERT_FALSE(png.empty());
    Image out;
    ImageInfo info;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), out, &info));
    EXPECT_EQ(info.type, ImageFileType::Png);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_TRUE(info.hasAlpha);
    EXPECT_EQ(out.width, 3u);
    EXPECT_EQ(out.height, 2u);
    EXPECT_EQ(out.pixels, src.pixels);
}

// With 24 bits EncodeImage drops the source alpha, so the decoder has to supply it.
TEST(D3dxImageDecoder, OpaqueFormatsGetFullAlpha) {
    const Image src = Sample();
    struct Case { FREE_IMAGE_FORMAT fif; int bpp; ImageFileType type; };
    const Case cases[] = {
        {FIF_BMP, 24, ImageFileType::Bmp},
        {FIF_PNG, 24, ImageFileType::Png},
        {FIF_TARGA, 24, ImageFileType::Tga},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fif));
        const auto bytes = EncodeImage(src, c.fif, c.bpp);
        ASSERT_FALSE(bytes.empty());
        // TGA has no signature at its start, unlike BMP and PNG, so its row tests more than a
        // comparison of leading bytes.
        EXPECT_EQ(DetectImageType(bytes.data(), bytes.size()), c.type);
        Image out;
        ImageInfo info;
        ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), out, &info));
        EXPECT_FALSE(info.hasAlpha);
        // The depth reported is that of the file, although the decoded pixels are 32 bits wide.
        EXPECT_EQ(info.bitsPerPixel, 24u);
        ASSERT_EQ(out.pixels.size(), src.pixels.size());
        // The expected pixel is the source with alpha forced on: 0xC0A0B0C0 comes back as
        // 0xFFA0B0C0, and the invisible green 0x0000FF00 as 0xFF00FF00.
        for (size_t i = 0; i < src.pixels.size(); ++i)
            EXPECT_EQ(out.pixels[i], src.pixels[i] | 0xFF000000u) << "pixel " << i;
    }
}

TEST(D3dxImageDecoder, ThirtyTwoBitBmpAlpha) {
    // XRGB files leave the fourth byte 0: they are opaque pictures, not invisible ones.
    const Image xrgb = MakeImage(2, 1, [](uint32_t x, uint32_t) { return x ? 0x00ABCDEFu : 0x00102030u; });
    auto bytes = EncodeImage(xrgb, FIF_BMP, 32);
    Image out;
    ImageInfo info;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), out, &info));
    EXPECT_FALSE(info.hasAlpha);
    EXPECT_EQ(out.pixels, (std::vector<uint32_t>{0xFF102030u, 0xFFABCDEFu}));
    // A real alpha channel stays.
    const Image argb = MakeImage(2, 1, [](uint32_t x, uint32_t) { return x ? 0x80ABCDEFu : 0x00102030u; });
    // `out` and `info` are reused, so the second decode must overwrite the results of the first.
    bytes = EncodeImage(argb, FIF_BMP, 32);
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), out, &info));
    EXPECT_TRUE(info.hasAlpha);
    // One non-zero alpha byte makes the channel count for the whole picture: the left pixel keeps
    // its alpha of 0 because the right one has 0x80.
    EXPECT_EQ(out.pixels, argb.pixels);
}

TEST(D3dxImageDecoder, RejectsBytesThatAreNoImage) {
    const auto png = EncodeImage(Sample(), FIF_PNG, 32);
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // Starts as a 1 x 1 image, so the Empty() check below proves that a failed decode clears old
    // contents.
    Image out(1, 1);
    EXPECT_FALSE(DecodeImage(garbage.data(), garbage.size(), out));
    EXPECT_TRUE(out.Empty());
    EXPECT_FALSE(DecodeImage(nullptr, 0, out));
    EXPECT_FALSE(DecodeImage(png.data(), 0, out));
    // Sixteen bytes cover the PNG signature and the length and type of the first chunk, but none
    // of its data, so the size is still unknown.
    EXPECT_FALSE(DecodeImage(png.data(), 16, out));  // header only
    EXPECT_EQ(DetectImageType(garbage.data(), garbage.size()), ImageFileType::Unknown);
    EXPECT_EQ(DetectImageType(nullptr, 0), ImageFileType::Unknown);
}

TEST(D3dxImageDecoder, DecodesFilesAndReportsMissingOnes) {
    // The process id in the directory name keeps test processes running at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("qx_d3dx_decoder_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "图片.bmp";  // file names are UTF-8 on disk
    {
        const auto bmp = EncodeImage(Sample(), FIF_BMP, 24);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the file is read back.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                    std::streamsize(bmp.size()));
    }
    Image out;
    EXPECT_TRUE(DecodeImageFile(path.string(), out));
    EXPECT_EQ(out.At(2, 1), 0xFFFFFFFFu);
    // `out` still holds the decoded picture here, so a missing file must clear it as well as
    // return false.
    EXPECT_FALSE(DecodeImageFile((dir / "missing.png").string(), out));
    EXPECT_TRUE(out.Empty());
    std::filesystem::remove_all(dir);
}

// A pixel is replaced by 0 only if all 32 bits equal the key; 0xFEFF00FF survives the key
// 0xFFFF00FF although its colour is the same.
TEST(D3dxImageDecoder, ColorKeyMatchesWholeArgbValue) {
    struct Case { uint32_t key; std::vector<uint32_t> expect; };
    const std::vector<uint32_t> in = {0xFFFF00FF, 0x00FF00FF, 0xFEFF00FF, 0xFF000000};
    const Case cases[] = {
        {0xFFFF00FF, {0, 0x00FF00FF, 0xFEFF00FF, 0xFF000000}},  // opaque magenta only
        {0x00FF00FF, {0xFFFF00FF, 0, 0xFEFF00FF, 0xFF000000}},  // alpha is part of the key
        {0xFF000000, {0xFFFF00FF, 0x00FF00FF, 0xFEFF00FF, 0}},  // opaque black
        {0, in},                                               // 0 means no colour key
    };
    for (const Case& c : cases) {
        Image img(4, 1);
        // The vector is replaced as a whole and must keep width * height = 4 entries.
        img.pixels = in;
        ApplyColorKey(img, c.key);
        EXPECT_EQ(img.pixels, c.expect) << std::hex << c.key;
    }
}

TEST(D3dxImageDecoder, NextPowerOfTwo) {
    // Powers of two map to themselves and 0 maps to 1. Above 0x80000000 no larger power fits in 32
    // bits, so the result is held there and is smaller than the input.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 1}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {1000, 1024}, {0x80000001u, 0x80000000u}};
    for (auto [in, out] : cases) EXPECT_EQ(NextPowerOfTwo(in), out) << in;
}

TEST(D3dxImageDecoder, ResampleFilters) {
    const Image src = Sample();

    // None: unscaled at the top-left, the rest transparent black; a smaller target cuts.
    Image placed = ResampleImage(src, 4, 4, ResampleFilter::None);
    EXPECT_EQ(placed.At(0, 0), src.At(0, 0));
    EXPECT_EQ(placed.At(2, 1), src.At(2, 1));
    // Column 3 lies to the right of the three-pixel source and row 2 below its two rows.
    EXPECT_EQ(placed.At(3, 0), 0u);
    EXPECT_EQ(placed.At(0, 2), 0u);
    Image cut = ResampleImage(src, 2, 1, ResampleFilter::None);
    EXPECT_EQ(cut.pixels, (std::vector<uint32_t>{src.At(0, 0), src.At(1, 0)}));

    // Point doubling repeats each texel twice in both directions.
    Image doubled = ResampleImage(src, 6, 4, ResampleFilter::Point);
    // Integer division finds the source texel: output columns 4 and 5 both read column 2.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(doubled.At(x, y), src.At(x / 2, y / 2));

    // Box halving averages 2 x 2 blocks per channel, rounding halves up.
    const Image quad = MakeImage(2, 2, [](uint32_t x, uint32_t y) {
        const uint32_t v[2][2] = {{0x00000000, 0xFF0000FF}, {0x02020202, 0x01FF01FF}};
        return v[y][x];
    });
    Image halved = NextMipLevel(quad, ResampleFilter::Box);
    ASSERT_EQ(halved.width, 1u);
    ASSERT_EQ(halved.height, 1u);
    // Alpha is (0 + 255 + 2 + 1) / 4 = 64.5, rounded up to 0x41. Red is 257 / 4 = 64.25, so 0x40;
    // green 3 / 4 gives 1; blue 512 / 4 gives 0x80.
    EXPECT_EQ(halved.At(0, 0), 0x41400180u);

    // Linear at the same size is the identity; doubling a two-texel ramp interpolates.
    EXPECT_EQ(ResampleImage(src, 3, 2, ResampleFilter::Linear).pixels, src.pixels);
    const Image ramp = MakeImage(2, 1, [](uint32_t x, uint32_t) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
    Image wide = ResampleImage(ramp, 4, 1, ResampleFilter::Linear);
    // Output centres fall at source positions -0.25, 0.25, 0.75 and 1.25. The outer two are held
    // at the edge texels; the inner ones give 63.75 and 191.25, rounded to 0x40 and 0xBF.
    EXPECT_EQ(wide.pixels, (std::vector<uint32_t>{0xFF000000, 0xFF404040, 0xFFBFBFBF, 0xFFFFFFFF}));

    // A 1 x 1 mip level stays 1 x 1.
    EXPECT_EQ(NextMipLevel(halved, ResampleFilter::Box).width, 1u);
}
