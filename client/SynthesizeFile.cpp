/*
 * Reads the recipe list through clsOperXML into a vector whose index is the recipe number. Load
 * checks the file, the root, "tinfo" and the count in turn and returns the lone entry 0 at the
 * first that fails. After that the children of "tinfo" are matched to recipes by position, not by
 * their id.
 */
#include "client/SynthesizeFile.h"

#include "client/ItemsIni.h"
#include "client/clsOperXML.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"

namespace SynthesizeFile {

namespace {

std::u16string AttributeText(const platform::xml::Element& e, std::u16string_view name) {
    const auto v = e.Attribute(name);
    return v ? *v : std::u16string();
}

int32_t Whole32(const platform::xml::Element& e, std::u16string_view name) {
    // A missing attribute arrives as empty text; the preset 0 is the result whenever the
    // conversion stores nothing.
    int32_t v = 0;
    ItemsIni::LenientWhole32(AttributeText(e, name), v);
    return v;
}

int16_t Whole16(const platform::xml::Element& e, std::u16string_view name) {
    int16_t v = 0;
    ItemsIni::LenientWhole16(AttributeText(e, name), v);
    return v;
}

}  // namespace

std::vector<SynthesizeRecipe> Load(const std::u16string& path) {
    std::vector<SynthesizeRecipe> recipes(1);
    if (!platform::sys::FileExists(platform::text::ToUtf8(path))) return recipes;
    clsOperXML xml;
    const platform::xml::Element root = xml.LoadFiles(path);
    if (!root) return recipes;
    const platform::xml::Element tinfo = xml.Get_subNode_byNode(root, u"tinfo");
    if (!tinfo) return recipes;
    const int16_t n = Whole16(tinfo, u"n");
    if (n <= 0) return recipes;
    recipes.resize(static_cast<size_t>(n) + 1);
    const std::vector<platform::xml::Element> children = tinfo.ChildElements();
    // Both bounds matter: with n = 5 and three children, recipes 1 to 3 are filled and 4 and 5
    // stay zero; with n = 2 the third child is ignored.
    for (int16_t v = 1; v <= n && static_cast<size_t>(v) <= children.size(); ++v) {
        const platform::xml::Element& e = children[static_cast<size_t>(v - 1)];
        SynthesizeRecipe& r = recipes[static_cast<size_t>(v)];
        r.id = Whole16(e, u"id");
        r.fid = Whole32(e, u"fid");
        r.fnu = Whole16(e, u"fnu");
        const int16_t nu = Whole16(e, u"nu");
        // nu = 3, r1 = 7, n1 = 2 gives three pairs (7, 2). The test keeps a negative nu from
        // turning into a huge size.
        if (nu > 0) r.materials.assign(static_cast<size_t>(nu), {Whole32(e, u"r1"), Whole32(e, u"n1")});
    }
    return recipes;
}

}  // namespace SynthesizeFile
