// Cursor pictures from the registered packs: the clip under the cursor's key, whose pieces are
// the animation frames in order, the frame duration from the first frame's header value, and
// the hotspot where the picture's anchor lies in the image (minus the first piece's offset).
#pragma once

#include "engine/core/cursor/CursorImage.h"
#include "engine/core/resources/ResourceKey.h"

namespace quillon {

// False when the source file manager is missing or holds no such picture. A frame whose
// bitmap cannot be decoded is handed over empty (the cursor is then discarded).
bool ReadCursorPictureFromPacks(const ResourceKey& key, CursorPicture& picture);

}  // namespace quillon
