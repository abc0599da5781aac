// The toolkit on a small CPU device with a bitmap copier in place of the engine (no glyphs).
#pragma once

namespace toolkit::fuzz {
void EnsureToolkit();
}
