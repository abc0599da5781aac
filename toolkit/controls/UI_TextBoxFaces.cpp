// The text box's face list: its loaders (picture files, memory, ready textures, the face
// keyword file), the copy of the toolkit's face table, and the lookup of a face code.
#include <algorithm>

#include "platform/gfx/TextureLoader.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_FaceXml.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;

// Takes the record by value so the loaders can move it in. The new face's index is the list's
// former size; the lookups start at index 1 and use 0 for "no face".
bool UI_clsTextBox::AppendFace(UI_FaceRecord record) {
    FaceList_.push_back(std::move(record));
    return true;
}

void UI_clsTextBox::LoadSprite(std::u16string_view key, const std::string& strPath, int16_t sw, int16_t sh,
                               int16_t tw, int16_t th, int16_t frames, int16_t speed, uint32_t colourKey) {
    // The record is completed before it joins the list, so a picture that fails to load leaves the
    // list and its face indexes as they were.
    UI_FaceRecord r = MakeFaceRecord(key, sw, sh, tw, th, frames, speed);
    if (LoadFaceSprite(r, strPath, colourKey, "UI_clsTextBox")) AppendFace(std::move(r));
}

// strPath goes on unchanged as a file path, so a call here has the same result as LoadSprite.
void UI_clsTextBox::LoadSpriteRes(std::u16string_view key, const std::string& strPath, int16_t sw, int16_t sh,
                                  int16_t tw, int16_t th, int16_t frames, int16_t speed, uint32_t colourKey) {
    LoadSprite(key, strPath, sw, sh, tw, th, frames, speed, colourKey);
}

void UI_clsTextBox::LoadSpriteFromMemory(std::u16string_view key, const std::vector<uint8_t>& bytes, int16_t sw,
                                         int16_t sh, int16_t tw, int16_t th, int16_t frames, int16_t speed,
                                         uint32_t colourKey) {
    UI_FaceRecord r = MakeFaceRecord(key, sw, sh, tw, th, frames, speed);
    gfx::IDevice* d = UI().Device;
    // The device and the byte count are tested first, so the texture call is skipped when there is
    // nothing to decode or nowhere to put it. A target width or height of 0 or less is passed as
    // kDefaultValue.
    if (!d || bytes.empty() ||
        gfx::Failed(gfx::CreateTextureFromFileInMemoryEx(
            d, bytes.data(), bytes.size(), tw > 0 ? static_cast<uint32_t>(tw) : gfx::kDefaultValue,
            th > 0 ? static_cast<uint32_t>(th) : gfx::kDefaultValue, 0, 0, gfx::Format::Unknown, gfx::Pool::Managed,
            gfx::ImageFilter::None, gfx::ImageFilter::None, colourKey, nullptr, r.Texture.put()))) {
        ReportIgnored("LoadSpriteFromMemory", "UI_clsTextBox", 53, "face picture not loaded");
        return;
    }
    // Counted before the move, because r gives up its texture when it enters the list.
    CountTexture(r.Texture.get());
    AppendFace(std::move(r));
}

// Adds a face around a ready texture. The last parameter has no name because a finished texture
// needs no colour key.
void UI_clsTextBox::LoadSpriteTexture(std::u16string_view key, TextureRef texture, int16_t sw, int16_t sh,
                                      int16_t tw, int16_t th, int16_t frames, int16_t speed, uint32_t) {
    UI_FaceRecord r = MakeFaceRecord(key, sw, sh, tw, th, frames, speed);
    r.Texture = std::move(texture);
    CountTexture(r.Texture.get());
    AppendFace(std::move(r));
}

void UI_clsTextBox::ReadFaceXml(const std::string& path, const std::string& gamePath, int16_t itype,
                                bool fromResources) {
    for (auto& e : toolkit::ReadFaceXml(path, itype)) {
        UI_FaceRecord r = std::move(e.record);
        // A resource face stores just its id here; FaceTexture fetches the picture when it is
        // asked for.
        if (fromResources) {
            r.ResId = FaceResId(e.path);
            AppendFace(std::move(r));
            continue;
        }
        const std::string file = gamePath + platform::text::ToUtf8(e.path);
        r.Texture = FaceTextureFromFile(file, 0x000000FFu);
        if (!r.Texture) {
            // One picture that does not load ends the reading: faces appended so far stay, and the
            // entries after it are not tried.
            ReportIgnored("LoadKeyWord", "UI_clsTextBox", 53, "face picture not loaded: " + file);
            return;
        }
        CountTexture(r.Texture.get());
        AppendFace(std::move(r));
    }
}

void UI_clsTextBox::LoadKeyWord(const std::string& strIniPath, const std::string& strGamePath, int16_t itype) {
    ReadFaceXml(strIniPath, strGamePath, itype, false);
}

void UI_clsTextBox::LoadKeyWordRes(const std::string& strIniPath, int16_t itype) {
    ReadFaceXml(strIniPath, std::string(), itype, true);
}

// Appends to what the list already holds, leaving out table entry 0. Each copied record brings its
// own texture reference, which is counted for this box.
void UI_clsTextBox::PictureInfoCopy() {
    const auto& table = UI().FaceTable;
    for (size_t i = 1; i < table.size(); ++i) {
        FaceList_.push_back(table[i]);
        CountTexture(FaceList_.back().Texture.get());
    }
}

// The first match in list order wins, not the longest: with "ab" at index 1 and "abc" at index 2,
// the text "abcd" gives 1. A key longer than the text compares unequal, since substr stops at the
// text's end.
int16_t UI_clsTextBox::FaceAtStart(std::u16string_view text) const {
    for (size_t i = 1; i < FaceList_.size(); ++i) {
        const std::u16string& key = FaceList_[i].FaceKey;
        if (!key.empty() && text.substr(0, key.size()) == key) return static_cast<int16_t>(i);
    }
    return 0;
}

TextureRef UI_clsTextBox::FaceTexture(int16_t face) {
    if (face < 1 || static_cast<size_t>(face) >= FaceList_.size()) return {};
    const UI_FaceRecord& f = FaceList_[static_cast<size_t>(face)];
    // Id 0 marks a face that carries its own picture; other ids are looked up in the shared table.
    if (f.ResId == 0) return f.Texture;
    // The reload comes before the table is read, so the reference returned is the one it left
    // there.
    ReloadResTexture(f.ResId);
    const auto& table = UI().ResTable;
    if (f.ResId < 0 || static_cast<size_t>(f.ResId) >= table.size()) return {};
    return table[static_cast<size_t>(f.ResId)].Texture;
}

}  // namespace toolkit
