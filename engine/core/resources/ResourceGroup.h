// A named cache that turns pack frames into what the renderer needs (device textures or
// bitmaps), loading every piece at once on the calling thread and posting the outcome to the
// requester through the notification queue, which delivers it at the next frame's dispatch.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceKey.h"

struct FIBITMAP;

namespace platform::gfx {
class IDevice;
class ITexture;
}  // namespace platform::gfx

namespace quillon {

class NotificationHandler;
class ResourceGroupManager;

struct PieceLoad {
    platform::gfx::ITexture* texture = nullptr;
    FIBITMAP* colour = nullptr;
    FIBITMAP* mask = nullptr;
    std::vector<uint8_t> stream;  // load type 3: the piece's bytes
    void* object = nullptr;       // load types 5 to 9: made by a registered piece reader
    const PiecePlacement* placement = nullptr;
    float uScale = 1.0f, vScale = 1.0f;
};

struct GroupEntry {
    enum State : int32_t { FAILED = 0, NEW = 1, MISSING = 2, LOADING = 3, COMPLETE = 4 };
    ResourceKey key;
    int32_t count = 1;
    int32_t state = NEW;
    uint32_t created = 0;
    int32_t loadType = 0;
    int32_t value = 0;
    FrameRecord* frame = nullptr;
    int32_t pieceCount = 0;
    int32_t loaded = 0;
    std::vector<PieceLoad> pieces;
    std::vector<std::pair<uint64_t, uint32_t>> waiting;  // (ticket, extra value)
};

// A reader of subsystem-2 objects for load types 5 to 9: (file, image offset, length, flag).
struct PieceReader {
    void* (*read)(class PackFile* file, uint32_t offset, uint32_t length, uint8_t flag) = nullptr;
    void (*destroy)(void* object) = nullptr;
};

class ResourceGroup {
public:
    ResourceGroup(ResourceGroupManager* manager, std::string name, int32_t limit, int32_t a, int32_t b,
                  platform::gfx::IDevice* device, bool pow2Textures);
    ~ResourceGroup();
    ResourceGroup(const ResourceGroup&) = delete;
    ResourceGroup& operator=(const ResourceGroup&) = delete;

    const std::string& Name() const { return name_; }

    // Returns the ticket (0 without requester). The entry is loaded at once; the outcome
    // reaches the requester at the next dispatch of the notification queue.
    uint64_t RequestResource(NotificationHandler* requester, const ResourceKey& key, int32_t value,
                             int32_t loadType, uint32_t extra);
    // Drops a request: no notification reaches it any more and the entry's count drops by one.
    void ReleaseResource(const ResourceKey& key, uint64_t ticket);
    // Frees every entry nobody holds; entries still held leave the cache and are freed when
    // their last holder releases them (or with the group).
    void Clear();

    GroupEntry* FindEntry(const ResourceKey& key) const;
    size_t EntryCount() const;
    size_t HeldAfterClear() const { return detached_.size(); }

    static void SetPieceReader(int32_t loadType, PieceReader reader);

private:
    void RequestEntry(const ResourceKey& key, int32_t value, int32_t loadType, uint64_t ticket, uint32_t extra);
    bool LoadNextPiece(GroupEntry& entry);
    bool LoadTexturePiece(GroupEntry& entry, PieceLoad& piece);
    bool FillTexture(PieceLoad& piece, FIBITMAP* colour, FIBITMAP* mask);
    void NotifyWaiting(GroupEntry& entry);
    void FreeEntry(std::unique_ptr<GroupEntry>& entry);
    static void FreePieces(GroupEntry& entry);

    ResourceGroupManager* manager_;
    std::string name_;
    int32_t limit_, a_, b_;
    platform::gfx::IDevice* device_;
    bool pow2_;
    std::map<uint64_t, std::unique_ptr<GroupEntry>> slots_[8];
    std::unordered_map<uint64_t, GroupEntry*> byTicket_;
    std::vector<std::unique_ptr<GroupEntry>> detached_;
    std::mutex groupMutex_;
};

}  // namespace quillon
