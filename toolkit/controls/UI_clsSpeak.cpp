/*
 * Fills the face table that all speech bubbles share, from an XML list, a picture file, picture
 * bytes in memory or a texture already made. Each loader builds a face record, gives it a texture
 * or a resource id, and moves it to the end of UI().SpeakFaceTable. No bubble's own fields are
 * touched, so a face loaded through one bubble is there for the others. A record whose picture
 * fails to load is not added.
 */
#include "toolkit/controls/UI_clsSpeak.h"

#include <algorithm>

#include "platform/gfx/TextureLoader.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_FaceXml.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit {

namespace gfx = platform::gfx;

// The two paths are joined with no separator, so strGamePath has to end in one, or the listed path
// begin with one. There is no test for a filled table: a second call appends the faces again.
void UI_clsSpeak::LoadKeyWord(const std::string& strIniPath, const std::string& strGamePath) {
    for (auto& e : ReadFaceXml(strIniPath, 1)) {
        const std::string file = strGamePath + platform::text::ToUtf8(e.path);
        e.record.Texture = FaceTextureFromFile(file, 0x000000FFu);
        if (!e.record.Texture) {
            ReportIgnored("LoadKeyWord", "UI_clsSpeak", 53, "face picture not loaded: " + file);
            // The first picture that fails ends the whole load; faces added before it stay in the
            // table and the rest of the list is skipped.
            return;
        }
        // Counted before the move below, which hands the texture over to the table's record.
        CountTexture(e.record.Texture.get());
        UI().SpeakFaceTable.push_back(std::move(e.record));
    }
}

void UI_clsSpeak::LoadKeyWordRes(const std::string& strIniPath) {
    auto& table = UI().SpeakFaceTable;
    // Slot 0 is a blank entry, so a size of 1 still means no faces. Faces added by any other
    // loader also make this return early.
    if (table.size() > 1) return;
    for (auto& e : ReadFaceXml(strIniPath, 1)) {
        // Only the resource id is stored here; no texture is made, so none is counted.
        e.record.ResId = FaceResId(e.path);
        table.push_back(std::move(e.record));
    }
}

void UI_clsSpeak::LoadSprite(std::u16string_view key, const std::string& strPath, int16_t sw, int16_t sh,
                             int16_t tw, int16_t th, int16_t frames, int16_t speed, uint32_t colourKey) {
    UI_FaceRecord r = MakeFaceRecord(key, sw, sh, tw, th, frames, speed);
    if (LoadFaceSprite(r, strPath, colourKey, "UI_clsSpeak")) UI().SpeakFaceTable.push_back(std::move(r));
}

void UI_clsSpeak::LoadSpriteFromMemory(const std::vector<uint8_t>& bytes, int16_t sw, int16_t sh, int16_t tw,
                                       int16_t th, int16_t frames, int16_t speed, uint32_t colourKey) {
    UI_FaceRecord r = MakeFaceRecord(u"", sw, sh, tw, th, frames, speed);
    gfx::IDevice* d = UI().Device;
    // The tests run left to right, so a missing device or empty bytes never reach the create call.
    // A width or height of 0 or less becomes kDefaultValue; cast directly, -1 would turn into
    // 4294967295.
    if (!d || bytes.empty() ||
        gfx::Failed(gfx::CreateTextureFromFileInMemoryEx(
            d, bytes.data(), bytes.size(), tw > 0 ? static_cast<uint32_t>(tw) : gfx::kDefaultValue,
            th > 0 ? static_cast<uint32_t>(th) : gfx::kDefaultValue, 0, 0, gfx::Format::Unknown, gfx::Pool::Managed,
            gfx::ImageFilter::None, gfx::ImageFilter::None, colourKey, nullptr, r.Texture.put()))) {
        ReportIgnored("LoadSpriteFromMemory", "UI_clsSpeak", 53, "face picture not loaded");
        return;
    }
    CountTexture(r.Texture.get());
    UI().SpeakFaceTable.push_back(std::move(r));
}

// The last argument, the colour key, is ignored because the texture is already made.
void UI_clsSpeak::LoadSpriteTexture(TextureRef texture, int16_t sw, int16_t sh, int16_t tw, int16_t th,
                                    int16_t frames, int16_t speed, uint32_t) {
    UI_FaceRecord r = MakeFaceRecord(u"", sw, sh, tw, th, frames, speed);
    r.Texture = std::move(texture);
    CountTexture(r.Texture.get());
    UI().SpeakFaceTable.push_back(std::move(r));
}

}  // namespace toolkit
