// Image packs into the resource table: the pack reader, its checks, and the face definitions.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/gfx/Device.h"
#include "platform/system/ErrorTrap.h"
#include "platform/window/Headless.h"
#include "toolkit/core/UI_modFreeType.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsGetImg.h"
#include "toolkit/core/UI_modFuns.h"
#include "tools/packwriter/ImageMaker.h"
#include "tools/uiwriter/ActWriter.h"
#include "tests/platform/system/TempDir.h"

namespace toolkit::test {
namespace {

namespace gfx = platform::gfx;
using qx::uiwriter::ActFrameSpec;
using qx::uiwriter::ActImageSpec;
using qx::uiwriter::ActPackSpec;

// Writes small image packs, loads them and checks the resource table, the pack reader and the
// pixels of the textures; later cases do the same for picture files, ready textures and face
// definitions. Frame and Image describe the content, Write turns it into a file for
// LoadResFromAct, and TexturePixel reads the result back. Damaged packs skip the file and go as
// bytes to a reader of their own. The table is shared state behind UI(): loading a pack or ready
// textures replaces it, while a picture file appends to it. A negative alpha given to Frame leaves
// the alpha image out, whereas 0 still makes one.
ActFrameSpec Frame(int w, int h, uint32_t colour, int alpha, int16_t tx = 0, int16_t ty = 0) {
    ActFrameSpec f;
    f.colour = qx::packwriter::MakeImage("png", w, h, {colour});
    if (alpha >= 0) f.alpha = qx::packwriter::MakeJpegMask(w, h, static_cast<uint8_t>(alpha));
    f.tranX = tx;
    f.tranY = ty;
    f.width = static_cast<uint16_t>(w);
    f.height = static_cast<uint16_t>(h);
    return f;
}

// The counts a and b go into the pack as given and are not matched against the frames, which lets
// a case declare 2 by 3 with two frames, or 0 with one.
ActImageSpec Image(uint32_t key, std::vector<ActFrameSpec> frames, uint8_t a = 1, uint8_t b = 1) {
    return ActImageSpec{key, a, b, std::move(frames)};
}

uint32_t TexturePixel(gfx::ITexture* t, int x, int y) {
    gfx::LockedRect locked;
    t->LockRect(0, &locked, nullptr, 0);
    // The pitch is in bytes, so the row offset is added to a byte pointer before the cast to
    // 32-bit pixels. Added after the cast it would step four times too far.
    const uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch)[x];
    t->UnlockRect(0);
    return v;
}

class ImagePackTest : public ToolkitFixture {
protected:
    qxtest::TempDir tmp_{"qx-image-pack"};  // ctest runs this program's cases side by side
    std::string Write(const ActPackSpec& spec) {
        const auto bytes = qx::uiwriter::WriteActPack(spec);
        return WriteBytes(bytes);
    }
    std::string WriteBytes(const std::vector<uint8_t>& bytes) {
        // The counter gives each pack of a test its own file, so a loop of cases does not write
        // over a pack loaded earlier.
        const std::string path = tmp_ / ("pack" + std::to_string(++count_) + ".act");
        // The stream is a temporary and closes at the end of this statement, so the whole file is
        // on disk before the path is handed to a loader.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    int count_ = 0;
};

TEST_F(ImagePackTest, EveryKeyOfThePackFillsItsEntryWithAlphaFromTheAlphaImage) {
    init.LoadResFromAct(Write({"图片", {Image(1, {Frame(6, 4, 0xFFFF0000u, 128, 3, -2)}),
                                        Image(2, {Frame(5, 5, 0xFF0000FFu, 255)})}}));
    auto& table = UI().ResTable;
    // Entry 0, which no key uses, plus one entry for each of the two images.
    ASSERT_EQ(table.size(), 3u);
    ASSERT_TRUE(table[1].Texture);
    EXPECT_EQ(table[1].width, 6);
    EXPECT_EQ(table[1].height, 4);
    EXPECT_EQ(table[1].tranX, 0);  // the loaders leave the offsets 0
    const uint32_t p = TexturePixel(table[1].Texture.get(), 2, 2);
    EXPECT_EQ(p & 0xFFFFFFu, 0xFF0000u);
    // The mask is a JPEG, which is lossy, so the alpha may be off by one. The colour comes from a
    // PNG and must match exactly.
    EXPECT_NEAR(static_cast<int>(p >> 24), 128, 1);
    ASSERT_TRUE(table[2].Texture);
    EXPECT_EQ(TexturePixel(table[2].Texture.get(), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PackReader().Name(), u"图片");
    int32_t w, h, tx, ty;
    // The reader still knows the offsets 3 and -2 that the table entry does not show.
    EXPECT_TRUE(PackReader().GetImgData_Ex(1, &w, &h, &tx, &ty));
    EXPECT_EQ(tx, 3);
    EXPECT_EQ(ty, -2);
}

TEST_F(ImagePackTest, PackEdgeCases) {
    struct Case {
        const char* what;
        ActPackSpec pack;
        // Entry 0 plus one for each image, not for the highest key: keys 5, 6 and 7 give 4
        // entries, and entries 1 to 3 stay without a texture because the pack has no such keys.
        size_t entries;
        std::vector<bool> textured;  // keys 1..
        int32_t width1 = 0;          // width of entry 1
    };
    const Case cases[] = {
        {"no images", {"", {}}, 1, {}},
        {"keys 5, 6, 7 leave 1 to 3 empty", {"", {Image(5, {Frame(2, 2, 0xFFFFFFFFu, 255)}),
                                                   Image(6, {Frame(2, 2, 0xFFFFFFFFu, 255)}),
                                                   Image(7, {Frame(2, 2, 0xFFFFFFFFu, 255)})}}, 4, {false, false, false}},
        {"A = 2, B = 3: six frames, the first gives the image",
         {"", {Image(1, {Frame(3, 2, 0xFF00FF00u, 255), Frame(9, 9, 0xFFFF0000u, 255)}, 2, 3)}}, 2, {true}, 3},
        {"A = 0: no frame, no texture", {"", {Image(1, {Frame(2, 2, 0xFFFFFFFFu, 255)}, 0, 1)}}, 2, {false}},
        {"no alpha image: no texture, the frame's size is kept", {"", {Image(1, {Frame(2, 2, 0xFFFFFFFFu, -1)})}}, 2, {false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        init.LoadResFromAct(Write(c.pack));
        auto& table = UI().ResTable;
        ASSERT_EQ(table.size(), c.entries);
        for (size_t k = 0; k < c.textured.size(); ++k) EXPECT_EQ(static_cast<bool>(table[k + 1].Texture), c.textured[k]) << k + 1;
        // The pack without images leaves only entry 0, so reading entry 1 would run past the
        // table.
        if (table.size() > 1) {
            EXPECT_EQ(table[1].width, c.width1);
        }
    }
}

TEST_F(ImagePackTest, ABlobWithoutColourImageGivesNoTexture) {
    ActFrameSpec f = Frame(2, 2, 0xFFFFFFFFu, 255);
    // The alpha image stays in place, so this is the counterpart of the case above that lacks only
    // the alpha image.
    f.colour.clear();
    init.LoadResFromAct(Write({"", {Image(1, {f})}}));
    EXPECT_FALSE(UI().ResTable[1].Texture);
}

TEST_F(ImagePackTest, APackThatLiesAboutItsSizesGivesNoImageAndNoReadPastItsEnd) {
    const auto good = qx::uiwriter::WriteActPack({"", {Image(1, {Frame(4, 4, 0xFF808080u, 255)})}});
    // Takes the pack by value, so each case damages its own copy and the good pack stays whole.
    // The number is written low byte first.
    auto set32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    // The position of the image's entry, low byte first. The top byte is widened to unsigned
    // before the shift, since a shift by 24 could overflow a signed int.
    const uint32_t entry = good[152] | good[153] << 8 | good[154] << 16 | static_cast<uint32_t>(good[155]) << 24;
    // Positions in the pack count from 1, hence the minus 1 for a vector index. The frame record
    // starts 37 bytes into the entry with the blob's position, and the blob's size follows 4 bytes
    // later.
    const size_t frame = entry - 1 + 37;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // What InitFromBytes answers: 0 when the head or its count is already unusable, 1 when the
        // damage lies deeper and shows only once the image is asked for.
        int32_t count;
    };
    const Case cases[] = {
        {"count beyond the file", set32(good, 144, 0x10000000u), 0},
        {"head cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100), 0},
        {"entry position beyond the file", set32(good, 152, 0x7FFFFFF0u), 1},
        {"blob position beyond the file", set32(good, frame, 0xFFFFFFF0u), 1},
        {"blob size beyond the file", set32(good, frame + 4, 0x7FFFFFFFu), 1},
        {"frame count beyond the file", [&] { auto b = good; b[entry - 1] = 255; b[entry] = 255; return b; }(), 1},
        {"colour size beyond the blob", [&] {
             // Three of the four position bytes are enough for a pack this small. In the blob, one
             // byte comes before the colour size, hence the "- 1 + 1" below.
             const uint32_t blob = good[frame] | good[frame + 1] << 8 | good[frame + 2] << 16;
             return set32(good, blob - 1 + 1, 0x7FFFFFFFu);
         }(), 1},
        {"entry cut short", std::vector<uint8_t>(good.begin(), good.begin() + entry + 10), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A reader takes one pack only, so each case needs a fresh one.
        UI_clsGetImg reader;
        EXPECT_EQ(reader.InitFromBytes(c.bytes), c.count);
        int32_t w = 0, h = 0, tx = 0, ty = 0;
        EXPECT_FALSE(reader.GetImgData_Ex(1, &w, &h, &tx, &ty));
    }
    UI_clsGetImg reader;
    EXPECT_EQ(reader.InitFromBytes(good), 1);
    // The refusal does not disturb the first pack: the lookups below still find key 1.
    EXPECT_EQ(reader.InitFromBytes(good), 0);  // one pack at a time
    int32_t w = 0, h = 0, tx = 0, ty = 0;
    EXPECT_TRUE(reader.GetImgData_Ex(1, &w, &h, &tx, &ty));
    std::vector<uint8_t> blob;
    EXPECT_TRUE(reader.GetHeadImgData(1, &blob, &w, &h));
    EXPECT_FALSE(reader.GetHeadImgData(2, &blob, &w, &h));
}

TEST_F(ImagePackTest, AReleasedTextureIsMadeAgainFromThePack) {
    init.LoadResFromAct(Write({"", {Image(1, {Frame(4, 4, 0xFF00FF00u, 255)})}}));
    // Drops the texture but keeps the entry, which is the state ReloadResTexture has to mend from
    // the pack that is still loaded.
    UI().ResTable[1].Texture.reset();
    ReloadResTexture(1);
    EXPECT_TRUE(UI().ResTable[1].Texture);
    ReloadResTexture(7);   // above the last key: nothing
    ReloadResTexture(-1);  // refused and reported
    // Neither of the two keys outside the table may make it grow.
    EXPECT_EQ(UI().ResTable.size(), 2u);
}

TEST_F(ImagePackTest, TheSampleInstallationPackLoads) {
    init.LoadResFromAct(std::string(QX_INSTALL_DIR) + "/data/UI/images.act");
    auto& table = UI().ResTable;
    // Entry 0 plus keys 1 to 130.
    ASSERT_EQ(table.size(), 131u);
    EXPECT_TRUE(table[1].Texture);
    EXPECT_TRUE(table[2].Texture);
    EXPECT_EQ(table[1].width, 16);
    EXPECT_EQ(table[3].width, 1) << "an unused key's blank picture";
    EXPECT_EQ(table[72].width, 63) << "the path marker sheet";
    EXPECT_EQ(table[73].width, 13) << "the check box";
    for (int key = 119; key <= 130; ++key) EXPECT_EQ(table[static_cast<size_t>(key)].height, 16) << key;
}

TEST_F(ImagePackTest, FaceDefinitions) {
    init.LoadKeyWordRes(TestDataDir() + "/faces.xml", 1);
    init.LoadKeyWordRes(TestDataDir() + "/faces.xml", 2);
    init.LoadKeyWordRes(TestDataDir() + "/faces.xml", 3);
    const auto& faces = UI().FaceTable;
    // Entry 0 plus three faces; the second keeps its place although its ResId is 0.
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[1].FaceKey, u"/x");
    EXPECT_EQ(faces[1].ResId, 12);
    EXPECT_EQ(faces[1].FrameCount, 6);
    EXPECT_EQ(faces[2].ResId, 0);
    EXPECT_EQ(faces[3].FaceKey, u"/ch");
    EXPECT_EQ(faces[3].ResId, 3);
}

TEST_F(ImagePackTest, GeneratedColourImagesAreOpaque) {
    FIBITMAP* b = UI_clsGetImg::GenerateImage32_Color(3, 2, 10, 20, 30);
    // The arguments after the size are red, green and blue: 10, 20, 30 are 0A, 14, 1E, under an
    // alpha of FF. The caller owns the bitmap and must unload it.
    EXPECT_EQ(BitmapPixel(b, 2, 1), 0xFF0A141Eu);
    FreeImage_Unload(b);
}

}  // namespace
}  // namespace toolkit::test

namespace toolkit::test {
namespace {

class FileResourceTest : public ToolkitFixture {
protected:
    qxtest::TempDir tmp_{"qx-file-resource"};
    std::string Png(const std::string& name, int w, int h, uint32_t colour) {
        const std::string path = tmp_ / name;
        FIBITMAP* b = SolidBitmap(w, h, colour);
        SetBitmapPixel(b, 0, 0, 0xFFFFFFFFu);  // one opaque white pixel
        FreeImage_Save(FIF_PNG, b, path.c_str(), 0);
        FreeImage_Unload(b);
        return path;
    }
};

TEST_F(FileResourceTest, FilesAppendResourcesWithWhiteAsColourKey) {
    init.LoadResFromFile(Png("res.png", 5, 3, 0xFF00FF00u), 0, 0);
    // A missing file adds no entry, so the table ends with entry 0 and the one good picture.
    init.LoadResFromFile("/nonexistent/res.png", 0, 0);
    auto& table = UI().ResTable;
    ASSERT_EQ(table.size(), 2u);
    ASSERT_TRUE(table[1].Texture);
    EXPECT_EQ(table[1].width, 0);  // as passed
    EXPECT_EQ(TexturePixel(table[1].Texture.get(), 0, 0) >> 24, 0u);  // opaque white became transparent
    EXPECT_EQ(TexturePixel(table[1].Texture.get(), 1, 0), 0xFF00FF00u);
}

TEST_F(FileResourceTest, TextureFilesAndPictureBitmaps) {
    TextureInfo info;
    LoadTextureFile(info, Png("tex.png", 6, 4, 0xFFFF00FFu), 0xFFFF00FFu);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.ColorKey, 0xFFFF00FFu);
    // Looks at (2, 2) because Png puts a white pixel at (0, 0), which this key colour would not
    // match.
    EXPECT_EQ(TexturePixel(info.Texture.get(), 2, 2) >> 24, 0u);  // the key colour is transparent

    // Empties the list of boxes first, so that the one counted below comes from the missing file.
    // That failure is both shown and thrown.
    platform::window::headless::TakeMessageBoxes();
    EXPECT_THROW(LoadTextureFile(info, "/nonexistent/pic.png", 0), platform::sys::VbError);
    const auto boxes = platform::window::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"图片文件未找到！路径-/nonexistent/pic.png");

    FIBITMAP* b = init.GetPicDIB(Png("dib.png", 3, 2, 0xFF123456u));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(b), 3u);
    FreeImage_Unload(b);
    try {
        init.GetPicDIB(::testing::TempDir() + "/noextension");
        FAIL() << "no error";
    } catch (const platform::sys::VbError& e) {
        EXPECT_EQ(e.Number(), 481);
    }
}

TEST_F(FileResourceTest, ReadyTexturesReplaceTheTable) {
    FIBITMAP* b = SolidBitmap(2, 2, 0xFF000000u);
    int32_t w, h;
    TextureRef t = init.Handle2Texture(b, &w, &h);
    FreeImage_Unload(b);
    // The three arrays run in parallel and entry 2 takes the values at index 2, width 5 and height
    // 7. The 9s at index 0 would show up if the arrays were read one place off.
    init.LoadResFromTexture({t, t, t}, {9, 4, 5}, {9, 6, 7});
    auto& table = UI().ResTable;
    ASSERT_EQ(table.size(), 3u);
    EXPECT_FALSE(table[0].Texture);  // index 0 of the arrays is ignored
    EXPECT_EQ(table[2].width, 5);
    EXPECT_EQ(table[2].height, 7);
}

}  // namespace
}  // namespace toolkit::test
