// A room type's own windows over the one description the three room types share: every window
// of `overrides` (a description whose root holds only those windows) takes the place of the
// base's window of that name, text for text, so that the rest of the base stays as written.
// A window is an element directly under the root, written from a line "  <name " to its line
// "  </name>".
#pragma once

#include <string>

namespace qx::uiwriter {

// The base with the windows replaced; empty with `error` set when an override names a window
// the base lacks, or when a window of either has no closing line.
std::string ReplaceWindows(const std::string& base, const std::string& overrides, std::string* error);

}  // namespace qx::uiwriter
