// The image-resource loaders of UI_clsInit: ResTable from an image pack, single files or ready
// textures; face and channel icons from their XML file; pictures as bitmaps.
#include <FreeImage.h>

#include "platform/gfx/TextureLoader.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/xml/XmlDocument.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsGetImg.h"
#include "toolkit/core/UI_clsInit.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;
namespace txt = platform::text;

namespace {

// The byte count must be lowered while the old textures are still held, because assign drops them.
// One extra entry is made since keys start at 1: a count of 3 gives entries 0 to 3.
void ReplaceResTable(size_t count) {
    auto& ui = UI();
    for (auto& entry : ui.ResTable)
        if (entry.Texture && ui.UILogOn) SubTextureBytes(entry.Texture.get());
    ui.ResTable.assign(count + 1, TextureInfo{});
}

// Halves round to even, so "12.5" gives 12 and "13.5" gives 14. A number outside int16_t, such as
// "40000", gives 0 instead of being cut to 16 bits.
int16_t Whole16(std::u16string_view text) {
    try {
        const double v = txt::RoundHalfEven(txt::Val(text));
        return v < -32768 || v > 32767 ? 0 : static_cast<int16_t>(v);
    } catch (const platform::sys::VbError&) {
        return 0;
    }
}

}  // namespace

// A missing file leaves both the open pack and the table as they were.
void UI_clsInit::LoadResFromAct(const std::string& actFile) {
    const std::string path = platform::sys::ResolvePath(actFile);
    if (!platform::sys::FileExists(path)) return;
    UI_clsGetImg& reader = PackReader();
    reader.Delete();  // one pack at a time: a new load replaces the open one
    const int32_t n = reader.Init(path);
    // A failed or empty pack still replaces the table, which then holds just the unused entry 0.
    ReplaceResTable(n > 0 ? static_cast<size_t>(n) : 0);
    auto& ui = UI();
    for (int32_t key = 1; key <= n; ++key) {
        TextureInfo& entry = ui.ResTable[key];
        int32_t tx = 0, ty = 0;
        // An image that yields no texture keeps its entry, so later keys still match the pack's
        // numbering.
        entry.Texture = reader.GetImgData_Ex(key, &entry.width, &entry.height, &tx, &ty);
        if (entry.Texture && ui.UILogOn) AddTextureBytes(entry.Texture.get());
    }
}

// Appends one entry instead of replacing the table: with entries 0 to 3 present, the new picture
// gets key 4. A missing file or device adds nothing.
void UI_clsInit::LoadResFromFile(const std::string& fileName, int32_t width, int32_t height) {
    const std::string path = platform::sys::ResolvePath(fileName);
    auto& ui = UI();
    if (!platform::sys::FileExists(path) || !ui.Device) return;
    TextureInfo entry;
    const uint32_t w = width == 0 ? gfx::kDefaultValue : static_cast<uint32_t>(width);
    const uint32_t h = height == 0 ? gfx::kDefaultValue : static_cast<uint32_t>(height);
    if (gfx::Failed(gfx::CreateTextureFromFileEx(ui.Device, path, w, h, 0, 0, gfx::Format::Unknown, gfx::Pool::Managed,
                                                 gfx::ImageFilter::None, gfx::ImageFilter::None, 0xFFFFFFFFu, nullptr,
                                                 entry.Texture.put())))
        entry.Texture.reset();
    // These are the sizes asked for, not those of the texture, so a width passed as 0 is recorded
    // as 0.
    entry.width = width;
    entry.height = height;
    if (entry.Texture && ui.UILogOn) AddTextureBytes(entry.Texture.get());
    // The entry is added even when the texture could not be made, so it still takes up a key.
    ui.ResTable.push_back(std::move(entry));
}

void UI_clsInit::LoadResFromTexture(const std::vector<TextureRef>& textures, const std::vector<int32_t>& widths,
                                    const std::vector<int32_t>& heights) {
    // Element 0 of the list is ignored, to match keys that start at 1: four elements fill keys 1
    // to 3. An empty list still clears the table.
    const size_t last = textures.empty() ? 0 : textures.size() - 1;
    ReplaceResTable(last);
    auto& table = UI().ResTable;
    for (size_t key = 1; key <= last; ++key) {
        table[key].Texture = textures[key];
        // The size lists may be shorter than the texture list; a missing size becomes 0.
        table[key].width = key < widths.size() ? widths[key] : 0;
        table[key].height = key < heights.size() ? heights[key] : 0;
    }
}

// Faces (1) and channels (2) go into the same FaceTable. Records are appended to those already
// there, so loading a file twice doubles them.
void UI_clsInit::LoadKeyWordRes(const std::string& strIniPath, int16_t itype) {
    if (itype != 1 && itype != 2) return;
    const auto document = platform::xml::Document::LoadFile(platform::sys::ResolvePath(strIniPath));
    const auto root = document.Root();
    if (root.IsNull()) return;
    const std::u16string countName = itype == 1 ? u"facenum" : u"channelnum";
    const std::u16string itemName = itype == 1 ? u"face" : u"channel";
    auto child = [&](std::u16string_view name) -> platform::xml::Element {
        for (const auto& e : root.ChildElements())
            if (e.Name() == name) return e;
        return {};
    };
    const auto countNode = child(countName);
    const int16_t count = countNode.IsNull() ? 0 : Whole16(countNode.Text());
    auto& faces = UI().FaceTable;
    for (int16_t i = 1; i <= count; ++i) {
        // Items are found by numbered name, such as face1 and face2, so their order in the file
        // does not matter.
        const auto node = child(itemName + txt::CStr(static_cast<int32_t>(i)));
        auto attr = [&](std::u16string_view name) {
            return node.IsNull() ? std::u16string() : node.Attribute(name).value_or(u"");
        };
        UI_FaceRecord face;
        face.FaceKey = u"/" + attr(u"facekey");
        face.SpriteWidth = Whole16(attr(u"spritewidth"));
        face.SpriteHeight = Whole16(attr(u"spriteheight"));
        face.TexWidth = Whole16(attr(u"textwidth"));
        face.TexHeight = Whole16(attr(u"textheight"));
        face.Speed = Whole16(attr(u"speed"));
        const std::u16string path = attr(u"facepath");
        face.ResId = txt::IsNumeric(path) ? Whole16(path) : 0;
        // A missing item reads as empty attributes and so ends the load too: with a count of 3 and
        // no face2, only face1 is added.
        if (face.SpriteWidth == 0 || face.SpriteHeight == 0) return;  // no frame count: the rest is not read
        // Whole frames are counted along each side: a 130 by 64 texture with 32 by 32 sprites
        // gives 2 * 4 = 8, and the spare 2 pixels are ignored.
        face.FrameCount = static_cast<int16_t>((face.TexHeight / face.SpriteHeight) * (face.TexWidth / face.SpriteWidth));
        faces.push_back(std::move(face));
    }
}

// The caller owns the returned bitmap and must unload it, for example by holding it in a
// BitmapPtr. Failure throws, so the result is not null.
FIBITMAP* UI_clsInit::GetPicDIB(const std::string& path) {
    const std::string resolved = platform::sys::ResolvePath(path);
    // The format is judged by the file name's extension, not by the content.
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(resolved.c_str());
    FIBITMAP* bitmap = format == FIF_UNKNOWN ? nullptr : FreeImage_Load(format, resolved.c_str(), 0);
    if (!bitmap) throw platform::sys::VbError(481, "invalid picture " + path);
    return bitmap;
}

TextureRef UI_clsInit::Handle2Texture(FIBITMAP* bitmap, int32_t* width, int32_t* height) {
    return BitmapToTexture(bitmap, width, height);
}

}  // namespace toolkit
