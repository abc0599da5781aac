#include "engine/scene3d/AttachmentManager.h"

namespace quillon {

namespace {
AttachmentManager* g_attachments = nullptr;
}  // namespace

AttachmentManager* AttachmentManager::Instance() { return g_attachments; }
AttachmentManager::AttachmentManager() { g_attachments = this; }
AttachmentManager::~AttachmentManager() {
    if (g_attachments == this) g_attachments = nullptr;
}

}  // namespace quillon
