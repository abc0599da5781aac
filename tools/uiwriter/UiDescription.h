// Readable descriptions of a skin and of an image pack, one item a line ("#" starts a comment,
// indentation is free):
//   skin art=<text art of the skin bitmap>
//   section <Forms|Buttons|ScrollBars|ToolTips|ProgressBars|ComBoxs|Others>
//   element name=<name> [colours=r,g,b;r,g,b;...]
//   piece split=<slot number as written> rect=<left>,<top>,<width>,<height>
// and
//   pack name=<pack name>
//   image key=<key> art=<text art> [tran=<x>,<y>] [frames=<A>x<B>]
// Art paths are relative to the description's folder.
#pragma once

#include <string>

#include "tools/uiwriter/ActWriter.h"
#include "tools/uiwriter/SkinWriter.h"

namespace qx::uiwriter {

// False with `error` set for a malformed line.
bool ParseSkinDescription(const std::string& text, SkinSpec* spec, std::string* artPath, std::string* error);
// The pictures are drawn from their art (colour and alpha split) while parsing.
bool ParsePackDescription(const std::string& text, const std::string& baseDir, ActPackSpec* spec,
                          std::string* error);

}  // namespace qx::uiwriter
