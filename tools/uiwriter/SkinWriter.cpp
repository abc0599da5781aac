/*
 * Turns a skin description held in memory into the XML document and then into its stored form.
 * SkinXml writes sections, elements and pieces in the order given and numbers them from 1, taking
 * attribute names from SkinPrefix. SkinFile runs that text through the GBK conversion and then
 * Base64, so a character without a GBK code makes it throw.
 */
#include "tools/uiwriter/SkinWriter.h"

#include <stdexcept>

#include "tools/uiwriter/Base64.h"
#include "tools/uiwriter/GbkText.h"

namespace qx::uiwriter {

namespace {

// Meant for values inside double quotes, where ">" needs no escape. Going byte by byte is harmless
// to UTF-8, whose multi-byte characters contain no ASCII bytes.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

}  // namespace

// The empty result also serves ParseSkinDescription as its test for an unknown section name.
std::string SkinPrefix(const std::string& section) {
    if (section == "Forms") return "FormBase";
    if (section == "Buttons") return "ButtonBase";
    if (section == "ScrollBars") return "ScrollBarBase";
    if (section == "ToolTips") return "ToolTipBase";
    if (section == "ProgressBars") return "ProgressBarBase";
    if (section == "ComBoxs") return "ComBoxBase";
    if (section == "Others") return "OtherBase";
    return "";
}

std::string SkinXml(const SkinSpec& spec) {
    std::string x = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<" + spec.root + ">\r\n";
    for (const SkinSectionSpec& section : spec.sections) {
        const std::string p = SkinPrefix(section.name);
        // The count follows from the list unless the description carries its own text, which is
        // then written as it stands, even if it differs from the real number.
        const std::string num = section.num.empty() ? std::to_string(section.elements.size()) : section.num;
        x += "  <" + section.name + " Num=\"" + Escape(num) + "\">\r\n";
        for (size_t i = 0; i < section.elements.size(); ++i) {
            const SkinElementSpec& e = section.elements[i];
            x += "    <" + section.name + std::to_string(i + 1) + " Name=\"" + Escape(e.name) + "\"";
            const std::string count = e.pieceCount.empty() ? std::to_string(e.pieces.size()) : e.pieceCount;
            x += " " + p + "Num=\"" + Escape(count) + "\"";
            // Buttons name their slot attribute differently, while their rectangles still use the
            // common prefix.
            const std::string split = section.name == "Buttons" ? "ButtonBaseStyle" : p + "Split";
            for (size_t j = 0; j < e.pieces.size(); ++j) {
                const SkinPiece& piece = e.pieces[j];
                const std::string n = std::to_string(j + 1);
                // Leaving out an empty slot does not shift the numbering: the second piece of a
                // form still gets FormBaseLeft2, FormBaseTop2 and so on.
                if (!piece.split.empty()) x += " " + split + n + "=\"" + Escape(piece.split) + "\"";
                x += " " + p + "Left" + n + "=\"" + std::to_string(piece.left) + "\"";
                x += " " + p + "Top" + n + "=\"" + std::to_string(piece.top) + "\"";
                x += " " + p + "Width" + n + "=\"" + std::to_string(piece.width) + "\"";
                x += " " + p + "Height" + n + "=\"" + std::to_string(piece.height) + "\"";
            }
            for (size_t j = 0; j < e.colours.size(); ++j)
                x += " ButtonBaseColor" + std::to_string(j + 1) + "=\"" + Escape(e.colours[j]) + "\"";
            x += " />\r\n";
        }
        x += "  </" + section.name + ">\r\n";
    }
    x += "</" + spec.root + ">\r\n";
    return x;
}

std::string SkinFile(const SkinSpec& spec) {
    // Conversion has to come before Base64, because the encoded text must stand for GBK bytes. The
    // XML declaration says gb2312, which GBK extends.
    const std::string gbk = StrictUtf8ToGbk(SkinXml(spec), "text");
    return Base64Encode(std::vector<uint8_t>(gbk.begin(), gbk.end()));
}

}  // namespace qx::uiwriter
