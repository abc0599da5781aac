/*
 * Reads the XML list of animated faces and loads their pictures. ReadFaceXml returns entries that
 * pair a record, still without a texture, with the path of its picture; LoadFaceSprite takes a
 * record and a path, fills in the texture and counts it for the UI log. Numbers are held to 16
 * bits, and bad data is reported and ends the reading instead of raising an error.
 */
#include "toolkit/controls/UI_FaceXml.h"

#include <optional>

#include "platform/gfx/TextureLoader.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElement.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_ErrorReport.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

// The leading number of a text as a 16-bit integer (empty: 0); nothing when it does not fit.
std::optional<int16_t> Number16(std::u16string_view text) {
    try {
        const double v = txt::RoundHalfEven(txt::Val(text));
        // The range is checked on the rounded value before the cast, so 40000 gives nothing
        // instead of a wrapped number.
        if (v < -32768 || v > 32767) return std::nullopt;
        return static_cast<int16_t>(v);
    } catch (const platform::sys::VbError&) {
        return std::nullopt;
    }
}

}  // namespace

// Gives 0 both for a text that is not a number, such as a file name, and for a number beyond 16
// bits.
int16_t FaceResId(std::u16string_view facepath) {
    if (!txt::IsNumeric(facepath)) return 0;
    return Number16(facepath).value_or(0);
}

std::vector<UI_FaceXmlEntry> ReadFaceXml(const std::string& path, int16_t family) {
    std::vector<UI_FaceXmlEntry> out;
    // Family 1 reads the face elements and family 2 the channel elements; another value returns
    // before the file is opened.
    if (family != 1 && family != 2) return out;
    const auto document = platform::xml::Document::LoadFile(platform::sys::ResolvePath(path));
    const auto root = document.Root();
    if (root.IsNull()) return out;
    // Finds the first child of the root with this name by a linear search; without a match it
    // returns an empty element, which callers test with IsNull.
    auto child = [&](std::u16string_view name) -> platform::xml::Element {
        for (const auto& e : root.ChildElements())
            if (e.Name() == name) return e;
        return {};
    };
    const std::u16string itemName = family == 1 ? u"face" : u"channel";
    const auto countNode = child(family == 1 ? u"facenum" : u"channelnum");
    // A missing count element means no entries and is not reported, unlike a count that does not
    // fit 16 bits.
    const auto count = countNode.IsNull() ? std::optional<int16_t>(0) : Number16(countNode.Text());
    if (!count) {
        ReportIgnored("LoadKeyWord", "UI_clsTextBox", 6, "face count out of range");
        return out;
    }
    for (int16_t i = 1; i <= *count; ++i) {
        // Elements are numbered from 1, as in face1, face2. A missing one reads as empty
        // attributes, hence as frame size 0, and so ends the list at the check below.
        const auto node = child(itemName + txt::CStr(static_cast<int32_t>(i)));
        auto attr = [&](std::u16string_view name) {
            return node.IsNull() ? std::u16string() : node.Attribute(name).value_or(u"");
        };
        const auto sw = Number16(attr(u"spritewidth")), sh = Number16(attr(u"spriteheight"));
        const auto tw = Number16(attr(u"textwidth")), th = Number16(attr(u"textheight"));
        const auto speed = Number16(attr(u"speed"));
        if (!sw || !sh || !tw || !th || !speed) {
            ReportIgnored("LoadKeyWord", "UI_clsTextBox", 6, "face number out of range");
            // Entries read before the bad one are still returned.
            return out;
        }
        // Both sizes are divisors in the frame count below, so zero must be turned away first.
        if (*sw == 0 || *sh == 0) {
            ReportIgnored("LoadKeyWord", "UI_clsTextBox", 11, "face frame size 0");
            return out;
        }
        UI_FaceXmlEntry e;
        // Keys from the XML get a leading slash here, whereas MakeFaceRecord stores its key as
        // given.
        e.record.FaceKey = u"/" + attr(u"facekey");
        e.record.SpriteWidth = *sw;
        e.record.SpriteHeight = *sh;
        e.record.TexWidth = *tw;
        e.record.TexHeight = *th;
        e.record.Speed = *speed;
        // Rows times columns of whole frames, with any remainder dropped: a 256 by 128 sheet with
        // frames of 32 by 64 gives 2 * 8 = 16.
        e.record.FrameCount = static_cast<int16_t>((*th / *sh) * (*tw / *sw));
        e.path = attr(u"facepath");
        out.push_back(std::move(e));
    }
    return out;
}

UI_FaceRecord MakeFaceRecord(std::u16string_view key, int16_t spriteWidth, int16_t spriteHeight, int16_t texWidth,
                             int16_t texHeight, int16_t frames, int16_t speed) {
    UI_FaceRecord r;
    r.FaceKey = std::u16string(key);
    r.SpriteWidth = spriteWidth;
    r.SpriteHeight = spriteHeight;
    r.TexWidth = texWidth;
    r.TexHeight = texHeight;
    r.FrameCount = frames;
    r.Speed = speed;
    return r;
}

// Returns an empty reference when there is no device or the load fails, so callers need just one
// test.
TextureRef FaceTextureFromFile(const std::string& path, uint32_t colourKey) {
    namespace gfx = platform::gfx;
    TextureRef t;
    gfx::IDevice* d = UI().Device;
    if (!d) return t;
    if (gfx::Failed(gfx::CreateTextureFromFileEx(d, platform::sys::ResolvePath(path), gfx::kDefaultValue,
                                                 gfx::kDefaultValue, 0, 0, gfx::Format::Unknown, gfx::Pool::Managed,
                                                 gfx::ImageFilter::None, gfx::ImageFilter::None, colourKey, nullptr,
                                                 t.put())))
        t.reset();
    return t;
}

// The record's texture is replaced even on failure, when it ends up empty. `owner` is the class
// name that appears in the report.
bool LoadFaceSprite(UI_FaceRecord& record, const std::string& path, uint32_t colourKey, const char* owner) {
    record.Texture = FaceTextureFromFile(path, colourKey);
    if (!record.Texture) {
        // A picture that cannot be loaded adds no record.
        ReportIgnored("LoadSprite", owner, 53, "face picture not loaded: " + path);
        return false;
    }
    // Counted after the load has succeeded, so a failed picture adds nothing to the texture total.
    CountTexture(record.Texture.get());
    return true;
}

}  // namespace toolkit
