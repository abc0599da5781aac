// The skin document: one root element with the seven sections "Forms", "Buttons",
// "ScrollBars", "ToolTips", "ProgressBars", "ComBoxs", "Others", each with "Num" and child
// elements named section + number; a piece j of an element has its slot number (P + "Split" + j,
// for buttons "ButtonBaseStyle" + j) and its rectangle in the skin bitmap (P + "Left"/"Top"/
// "Width"/"Height" + j). On disk the document is GBK text, Base64-encoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::uiwriter {

struct SkinPiece {
    std::string split;  // the slot attribute's text as written ("" leaves the attribute out)
    int32_t left = 0, top = 0, width = 0, height = 0;
};

struct SkinElementSpec {
    std::string name;
    std::vector<SkinPiece> pieces;
    std::vector<std::string> colours;  // Buttons: "r,g,b" for colours 1..4
    std::string pieceCount;            // overrides the piece count text when not empty
};

struct SkinSectionSpec {
    std::string name;  // "Forms", "Buttons", ...
    std::vector<SkinElementSpec> elements;
    std::string num;   // overrides the "Num" text when not empty
};

struct SkinSpec {
    std::string root = "Skin";
    std::vector<SkinSectionSpec> sections;
};

// The attribute prefix of a section ("FormBase", "ButtonBase", ...); empty for an unknown one.
std::string SkinPrefix(const std::string& section);
// The document as UTF-8 XML text with a gb2312 declaration.
std::string SkinXml(const SkinSpec& spec);
// The file as the installation keeps it: the document in GBK, Base64-encoded.
std::string SkinFile(const SkinSpec& spec);

}  // namespace qx::uiwriter
