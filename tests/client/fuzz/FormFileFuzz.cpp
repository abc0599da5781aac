// UI descriptions come with the installation's updates: any bytes go through the file reader,
// the XML load and the form builder (every window the document names, and two fixed names)
// without reading out of bounds, looping without end or crashing.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "client/Mod_Form.h"
#include "client/clsOperXML.h"
#include "client/mod_QuillonEx.h"
#include "platform/text/TextCodec.h"
#include "tests/FuzzWorkName.h"
#include "tests/toolkit/fuzz/FuzzToolkit.h"
#include "tools/uiwriter/SkinWriter.h"
#include "toolkit/core/UI_clsInit.h"

namespace {

void* NoPicture(const void*) { return nullptr; }
void NoRelease(void*) {}

// Never destroyed: the handler that removes the file at exit runs after the destructors of
// statics made later than it was registered.
const std::string& InputFile() {
    static const std::string& path = *new std::string(
        (std::filesystem::temp_directory_path() / (qx::fuzz::ProcessScratchName("qx_fuzz_forms_") + ".xml")).string());
    return path;
}

void Prepare() {
    static bool ready = [] {
        toolkit::fuzz::EnsureToolkitWithGlyphs();
        mod_QuillonEx::QuillonExportTable t;
        t.GetPicture = NoPicture;
        t.ReleasePicture = NoRelease;
        mod_QuillonEx::SetExports(t);
        using qx::uiwriter::SkinElementSpec;
        qx::uiwriter::SkinSpec spec;
        SkinElementSpec frame{"Frame", {}, {}, ""};
        for (int j = 0; j < 9; ++j) frame.pieces.push_back({std::to_string(j + 1), (j % 3) * 4, (j / 3) * 4, 4, 4});
        SkinElementSpec button{"Btn", {{"0", 0, 12, 8, 4}}, {"255,255,255"}, ""};
        spec.sections = {{"Forms", {frame}, ""},        {"Buttons", {button}, ""}, {"ScrollBars", {}, ""},
                         {"ToolTips", {}, ""},          {"ProgressBars", {{"Fill", {{"1", 0, 12, 8, 4}}, {}, ""}}, ""},
                         {"ComBoxs", {}, ""},           {"Others", {frame}, ""}};
        FIBITMAP* bitmap = FreeImage_Allocate(16, 16, 32);
        static toolkit::UI_clsInit init;
        init.LoadSkinEx(u"ctl", platform::text::FromUtf8(qx::uiwriter::SkinXml(spec)), bitmap);
        std::atexit([] { std::remove(InputFile().c_str()); });
        return true;
    }();
    (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    if (size > 65536) return 0;
    if (FILE* f = std::fopen(InputFile().c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Mod_Form::InitFormTable();
    clsOperXML xml;
    const platform::xml::Element root = xml.LoadXMLString(Mod_Form::ReadBase64File(InputFile()));
    std::vector<std::u16string> names = {u"\u5546\u57ce", u"ui"};
    if (!root.IsNull())
        for (const auto& child : root.ChildElements())
            if (names.size() < 8) names.push_back(child.Name());
    for (const auto& name : names) {
        const int16_t window = Mod_Form::CreateFormFromXml(name, root, 0);
        if (window > 0) Mod_Form::CreateFormFromXml(name, root, window);  // and rebuilt
    }
    Mod_Form::InitFormTable();
    return 0;
}
