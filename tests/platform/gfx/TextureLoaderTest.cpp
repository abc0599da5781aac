/*
 * Checks how textures are created from a size request, from an encoded picture in memory and from
 * a file. Test pictures are built as pixels, encoded to BMP or PNG and loaded, and the resulting
 * level is locked and compared with the source. The size and format rules are tested on their own
 * against hand-made Caps, without a device. Failed loads must return a specific error code and
 * clear the output pointer.
 */
#include "platform/gfx/TextureLoader.h"

#include "tests/platform/gfx/D3dxImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace platform::gfx;
using gfxtest::EncodeImage;
using gfxtest::MakeImage;

namespace {

class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PresentParameters pp;
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        ASSERT_EQ(CreateDevice(0, 0, &pp, device_.put()), kOk);
    }

    // Level `level` of `tex` as A8R8G8B8 pixels (the level must be 32-bit).
    static Image ReadLevel(ITexture* tex, uint32_t level = 0) {
        // The size comes from the level itself, so mip levels can be read too. The copy takes four
        // bytes per pixel; a 16-bit level has only half of that in a row, which is why the R5G6B5
        // check locks its texture by hand.
        SurfaceDesc desc;
        EXPECT_EQ(tex->GetLevelDesc(level, &desc), kOk);
        Image img(desc.width, desc.height);
        LockedRect lr;
        EXPECT_EQ(tex->LockRect(level, &lr, nullptr, LockFlags::ReadOnly), kOk);
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(&img.pixels[size_t(y) * desc.width], static_cast<uint8_t*>(lr.bits) + ptrdiff_t(y) * lr.pitch,
                        size_t(desc.width) * 4);
        tex->UnlockRect(level);
        return img;
    }

    RefPtr<IDevice> device_;
};

// A 3 x 2 opaque picture with one magenta pixel for the colour key.
Image KeyedPicture() {
    Image img(3, 2);
    // Stored row by row, so the key colour 0xFFFF00FF sits at (1, 0) and (2, 1).
    img.pixels = {0xFF102030, 0xFFFF00FF, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFFF00FF};
    return img;
}

}  // namespace

TEST(TextureRequirements, SizeLevelAndFormatRules) {
    Caps plain;
    plain.textureCaps = Caps::TextureCapsMipMap;
    plain.maxTextureWidth = plain.maxTextureHeight = 4096;
    // Differs from `plain` only in the power-of-two bit, so any difference in the results comes
    // from that rule.
    Caps pow2 = plain;
    pow2.textureCaps |= Caps::TextureCapsPow2;
    Caps noMips = plain;
    noMips.textureCaps = 0;

    struct Case {
        const Caps* caps;
        uint32_t w, h, levels;
        Format format;
        uint32_t outW, outH, outLevels;
        Format outFormat;
    };
    // Zero levels asks for the full chain: 100 x 60 halves through 50, 25, 12, 6 and 3 to 1, which
    // makes 7 levels. A request beyond the chain is cut, so 16 x 8 gives 5 instead of 20.
    // Unsupported formats become 32-bit: R8G8B8 and Dxt1 the one without alpha, A8R3G3B2 and Dxt5
    // the one with it.
    const Case cases[] = {
        {&plain, 0, 0, 0, Format::Unknown, 256, 256, 9, Format::A8R8G8B8},            // empty request
        {&plain, kDefaultValue, 40, 1, Format::X8R8G8B8, 40, 40, 1, Format::X8R8G8B8},  // one side default
        {&plain, 100, 60, 0, Format::R5G6B5, 100, 60, 7, Format::R5G6B5},              // no rounding
        {&pow2, 100, 60, 0, Format::L8, 128, 64, 8, Format::L8},                       // power-of-two rule
        {&pow2, 1, 1, 0, Format::A8, 1, 1, 1, Format::A8},
        {&pow2, 5000, 3, 3, Format::A4R4G4B4, 4096, 4, 3, Format::A4R4G4B4},           // clamped to the maximum
        {&plain, 16, 8, 20, Format::A8R8G8B8, 16, 8, 5, Format::A8R8G8B8},              // too many levels
        {&noMips, 16, 8, 0, Format::A8R8G8B8, 16, 8, 1, Format::A8R8G8B8},              // no mip maps
        {&plain, 8, 8, 1, Format::R8G8B8, 8, 8, 1, Format::X8R8G8B8},                  // unsupported formats
        {&plain, 8, 8, 1, Format::A8R3G3B2, 8, 8, 1, Format::A8R8G8B8},
        {&plain, 8, 8, 1, Format::Dxt1, 8, 8, 1, Format::X8R8G8B8},
        {&plain, 8, 8, 1, Format::Dxt5, 8, 8, 1, Format::A8R8G8B8},
    };
    for (const Case& c : cases) {
        // `c` refers to the array element, so this difference is the row number shown with a
        // failure.
        SCOPED_TRACE(&c - cases);
        // The check adjusts its arguments in place, so it works on copies and the table stays
        // constant.
        uint32_t w = c.w, h = c.h, levels = c.levels;
        Format f = c.format;
        EXPECT_EQ(CheckTextureRequirements(*c.caps, &w, &h, &levels, 0, &f, Pool::Managed), kOk);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
        EXPECT_EQ(levels, c.outLevels);
        EXPECT_EQ(f, c.outFormat);
    }
}

TEST_F(TextureLoaderTest, EmptyTextureFollowsTheDevice) {
    RefPtr<ITexture> tex;
    // Zero sizes and an unknown format leave the choice to the loader. A side of 256 gives 9
    // levels, from 256 down to 1.
    ASSERT_EQ(CreateTexture(device_.get(), 0, 0, 0, 0, Format::Unknown, Pool::Managed, tex.put()), kOk);
    SurfaceDesc desc;
    ASSERT_EQ(tex->GetLevelDesc(0, &desc), kOk);
    EXPECT_EQ(desc.width, 256u);
    EXPECT_EQ(desc.height, 256u);
    EXPECT_EQ(desc.format, Format::A8R8G8B8);
    EXPECT_EQ(tex->GetLevelCount(), 9u);

    // This device has no power-of-two rule: odd sizes stay as asked.
    ASSERT_EQ(CreateTexture(device_.get(), 100, 30, 1, 0, Format::A8R8G8B8, Pool::Managed, tex.put()), kOk);
    ASSERT_EQ(tex->GetLevelDesc(0, &desc), kOk);
    EXPECT_EQ(desc.width, 100u);
    EXPECT_EQ(desc.height, 30u);
    EXPECT_EQ(CreateTexture(nullptr, 1, 1, 1, 0, Format::A8R8G8B8, Pool::Managed, tex.put()), kErrInvalidCall);
}

TEST_F(TextureLoaderTest, PictureFromMemoryWithColorKey) {
    struct Case { FREE_IMAGE_FORMAT fif; int bpp; ImageFileType type; };
    for (const Case& c : {Case{FIF_BMP, 24, ImageFileType::Bmp}, Case{FIF_PNG, 24, ImageFileType::Png}}) {
        SCOPED_TRACE(int(c.fif));
        // At 24 bits the file carries no alpha, so the alpha values expected below have to come
        // from the loader.
        const auto bytes = EncodeImage(KeyedPicture(), c.fif, c.bpp);
        RefPtr<ITexture> tex;
        ImageSourceInfo info;
        // The default size takes the picture's own 3 x 2 here, with no rounding or scaling, so the
        // pixels can be compared one to one.
        ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_.get(), bytes.data(), bytes.size(), kDefaultValue,
                                                  kDefaultValue, 1, 0, Format::Unknown, Pool::Managed,
                                                  ImageFilter::None, ImageFilter::None, 0xFFFF00FF, &info,
                                                  tex.put()),
                  kOk);
        EXPECT_EQ(info.width, 3u);
        EXPECT_EQ(info.height, 2u);
        EXPECT_EQ(info.fileType, c.type);
        // The info describes the file, not the texture: the file is R8G8B8 while the texture is
        // created as A8R8G8B8.
        EXPECT_EQ(info.format, Format::R8G8B8);
        SurfaceDesc desc;
        ASSERT_EQ(tex->GetLevelDesc(0, &desc), kOk);
        EXPECT_EQ(desc.format, Format::A8R8G8B8);  // a colour key asks for alpha
        const Image got = ReadLevel(tex.get());
        // Keyed pixels become 0 in all four channels, not just in alpha, so no magenta is left to
        // bleed in when the texture is filtered.
        EXPECT_EQ(got.pixels, (std::vector<uint32_t>{0xFF102030, 0, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0}));
    }

    // Without a key an opaque picture becomes an X8R8G8B8 texture with its pixels unchanged.
    const auto bmp = EncodeImage(KeyedPicture(), FIF_BMP, 24);
    RefPtr<ITexture> plain;
    ASSERT_EQ(CreateTextureFromFileInMemory(device_.get(), bmp.data(), bmp.size(), plain.put()), kOk);
    SurfaceDesc desc;
    ASSERT_EQ(plain->GetLevelDesc(0, &desc), kOk);
    EXPECT_EQ(desc.format, Format::X8R8G8B8);
    EXPECT_EQ(plain->GetLevelCount(), 2u);  // full chain of a 3 x 2 picture: 3x2, 1x1
    // The top byte has no meaning in X8R8G8B8, so only the colour is compared; the magenta pixel
    // stays as it was without a key.
    EXPECT_EQ(ReadLevel(plain.get()).At(1, 0) & 0xFFFFFF, 0xFF00FFu);
}

TEST_F(TextureLoaderTest, PictureWithAlphaKeepsIt) {
    // Gives the alphas 0x00, 0x40, 0x80 and 0xC0 over the same colour 0x123456. Even the fully
    // transparent pixel must keep its colour, so premultiplying by alpha would fail the test.
    const Image src = MakeImage(2, 2, [](uint32_t x, uint32_t y) { return (x + 2 * y) * 0x40000000u + 0x00123456u; });
    const auto png = EncodeImage(src, FIF_PNG, 32);
    RefPtr<ITexture> tex;
    ImageSourceInfo info;
    // Zero sizes take the picture's own size here, unlike the 256 of an empty texture. The default
    // filters must leave pixels alone when nothing is scaled.
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_.get(), png.data(), png.size(), 0, 0, 1, 0, Format::Unknown,
                                              Pool::Managed, kDefaultValue, kDefaultValue, 0, &info, tex.put()),
              kOk);
    EXPECT_EQ(info.format, Format::A8R8G8B8);
    EXPECT_EQ(ReadLevel(tex.get()).pixels, src.pixels);
}

TEST_F(TextureLoaderTest, RequestedSizeFiltersAndMipLevels) {
    const Image src = MakeImage(2, 2, [](uint32_t x, uint32_t y) {
        // Black and white in the top row, red and blue in the bottom one; four different pixels
        // reveal a flipped or swapped axis.
        const uint32_t v[2][2] = {{0xFF000000, 0xFFFFFFFF}, {0xFFFF0000, 0xFF0000FF}};
        return v[y][x];
    });
    const auto png = EncodeImage(src, FIF_PNG, 32);

    // No filter: the picture at the top-left of a larger texture, the rest transparent black.
    RefPtr<ITexture> placed;
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_.get(), png.data(), png.size(), 4, 3, 1, 0, Format::A8R8G8B8,
                                              Pool::Managed, ImageFilter::None, ImageFilter::None, 0, nullptr,
                                              placed.put()),
              kOk);
    const Image p = ReadLevel(placed.get());
    ASSERT_EQ(p.width, 4u);
    ASSERT_EQ(p.height, 3u);
    // The last source pixel keeps its place; the next two checks look just right of the picture
    // and just below it.
    EXPECT_EQ(p.At(1, 1), 0xFF0000FFu);
    EXPECT_EQ(p.At(2, 0), 0u);
    EXPECT_EQ(p.At(0, 2), 0u);

    // Point filter: scaled to fill the texture; box mip levels average.
    RefPtr<ITexture> scaled;
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_.get(), png.data(), png.size(), 4, 4, 0, 0, Format::A8R8G8B8,
                                              Pool::Managed, ImageFilter::Point, ImageFilter::Box, 0, nullptr,
                                              scaled.put()),
              kOk);
    // The 4 x 4 texture has levels of 4, 2 and 1.
    ASSERT_EQ(scaled->GetLevelCount(), 3u);
    const Image s0 = ReadLevel(scaled.get(), 0);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(s0.At(x, y), src.At(x / 2, y / 2));
    // Each source pixel fills a 2 x 2 block of level 0, so averaging the blocks gives back exactly
    // the source picture.
    EXPECT_EQ(ReadLevel(scaled.get(), 1).pixels, src.pixels);
    // Averages are rounded to nearest: 127.5 becomes 0x80 and 63.75 becomes 0x40. Cutting the
    // fraction off would give 0x7F and 0x3F.
    EXPECT_EQ(ReadLevel(scaled.get(), 2).At(0, 0), 0xFF804080u);  // (0+255+255+0)/4, (0+255+0+0)/4, ...

    // A 16-bit format gets converted pixels.
    RefPtr<ITexture> packed;
    ASSERT_EQ(CreateTextureFromFileInMemoryEx(device_.get(), png.data(), png.size(), 0, 0, 1, 0, Format::R5G6B5,
                                              Pool::Managed, ImageFilter::None, ImageFilter::None, 0, nullptr,
                                              packed.put()),
              kOk);
    SurfaceDesc desc;
    ASSERT_EQ(packed->GetLevelDesc(0, &desc), kOk);
    EXPECT_EQ(desc.format, Format::R5G6B5);
    LockedRect lr;
    ASSERT_EQ(packed->LockRect(0, &lr, nullptr, LockFlags::ReadOnly), kOk);
    uint16_t row0[2], row1[2];
    // Four bytes are the two 16-bit texels of a row. The second row starts one pitch further on,
    // which need not be four bytes.
    std::memcpy(row0, lr.bits, 4);
    std::memcpy(row1, static_cast<uint8_t*>(lr.bits) + lr.pitch, 4);
    packed->UnlockRect(0);
    EXPECT_EQ(row0[0], 0x0000);
    EXPECT_EQ(row0[1], 0xFFFF);
    // Red takes the top five bits and blue the lowest five, so full red is 0xF800 and full blue
    // 0x001F.
    EXPECT_EQ(row1[0], 0xF800);
    EXPECT_EQ(row1[1], 0x001F);
}

TEST_F(TextureLoaderTest, FilesAndBadInput) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qx_d3dx_loader_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "face.png";
    const auto png = EncodeImage(KeyedPicture(), FIF_PNG, 32);
    // The temporary stream is closed at the end of this statement, so the data is on file before
    // the loader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Creates a file of length zero, to tell a file that exists but holds no picture from one that
    // is missing.
    std::ofstream(dir / "empty.png");

    RefPtr<ITexture> tex;
    ASSERT_EQ(CreateTextureFromFile(device_.get(), path.string(), tex.put()), kOk);
    EXPECT_EQ(ReadLevel(tex.get()).At(2, 0), 0xFF405060u);

    ITexture* raw = reinterpret_cast<ITexture*>(0x1);  // must come back null on failure
    // A file that can't be found has its own code; unreadable contents, whether empty or junk,
    // give kErrInvalidData.
    EXPECT_EQ(CreateTextureFromFile(device_.get(), (dir / "missing.png").string(), &raw), kErrNotAvailable);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(CreateTextureFromFile(device_.get(), (dir / "empty.png").string(), &raw), kErrInvalidData);
    const char junk[] = "this is not a picture";
    EXPECT_EQ(CreateTextureFromFileInMemory(device_.get(), junk, sizeof junk, &raw), kErrInvalidData);
    EXPECT_EQ(raw, nullptr);
    // A null buffer is a wrong call, so its code differs from that of bad data.
    EXPECT_EQ(CreateTextureFromFileInMemory(device_.get(), nullptr, 0, &raw), kErrInvalidCall);
    std::filesystem::remove_all(dir);
}
