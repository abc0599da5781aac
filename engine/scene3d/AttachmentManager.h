// The registry of attachments (effects and figures bound to a character's bones). This slice
// only makes and destroys it with the 3D root; the attachments themselves come with the 3D
// characters.
#pragma once

namespace quillon {

class AttachmentManager {
public:
    AttachmentManager();
    ~AttachmentManager();
    AttachmentManager(const AttachmentManager&) = delete;
    AttachmentManager& operator=(const AttachmentManager&) = delete;
    static AttachmentManager* Instance();
};

}  // namespace quillon
