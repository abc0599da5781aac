// The toolkit on a small CPU device with a bitmap copier in place of the engine (no glyphs).
#pragma once

namespace toolkit::fuzz {
void EnsureToolkit();
// The same with glyph functions of fixed metrics: every character byte 6 pixels wide (a
// double-byte character 12), 14 high; rendered text is a solid block.
void EnsureToolkitWithGlyphs();
}
