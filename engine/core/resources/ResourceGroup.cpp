/*
 * Loads picture frames into entries keyed by kind and id, and shares each entry between its
 * requesters by a count. A request finds or creates the entry, loads its pieces one after another
 * in the same call and posts the resulting state for the waiting tickets. Releasing only lowers
 * the count: an unheld entry stays cached until Clear or the destructor frees it. Entries still
 * held at Clear move to a side list, and the last release frees them there. Requests, releases and
 * Clear run under the manager's recursive mutex.
 */
#include "engine/core/resources/ResourceGroup.h"

#include <FreeImage.h>

#include <cstring>

#include "engine/core/resources/NotificationQueue.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/resources/TextureSettings.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/system/Clock.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {
// Indexed directly by load type and shared by every group; indices below 5 stay empty.
PieceReader g_readers[10];

// A failed texture creation counts in the texture failure counters (while a host window is set).
void CountTextureFailure(gfx::Result r) {
    if (TextureSettings* settings = TextureSettings::Instance()) settings->CountTextureFailure(r);
}
}  // namespace

// Load types outside 5 to 9 are ignored. FreePieces looks up the destroy function at the time of
// freeing, so a reader must not be swapped for an incompatible one while its objects are alive.
void ResourceGroup::SetPieceReader(int32_t loadType, PieceReader reader) {
    if (loadType >= 5 && loadType <= 9) g_readers[loadType] = reader;
}

ResourceGroup::ResourceGroup(ResourceGroupManager* manager, std::string name, int32_t limit, int32_t a, int32_t b,
                             gfx::IDevice* device, bool pow2Textures)
    : manager_(manager), name_(std::move(name)), limit_(limit), a_(a), b_(b), device_(device), pow2_(pow2Textures) {}

// Entries hold their textures, bitmaps and reader objects as raw pointers, so these must be freed
// by hand before the maps go, for cached and detached entries alike.
ResourceGroup::~ResourceGroup() {
    for (auto& slot : slots_)
        for (auto& [id, e] : slot) FreePieces(*e);
    for (auto& e : detached_) FreePieces(*e);
}

uint64_t ResourceGroup::RequestResource(NotificationHandler* requester, const ResourceKey& key, int32_t value,
                                        int32_t loadType, uint32_t extra) {
    uint64_t ticket = 0;
    NotificationQueue* queue = NotificationQueue::Instance();
    // The ticket is mapped before loading starts because RequestEntry already posts the answer; a
    // dispatch on another thread could otherwise meet a ticket it does not know.
    if (requester && queue) {
        ticket = queue->NextTicket();
        queue->MapTicket(ticket, requester->GetNotifyHandle());
    }
    std::lock_guard<std::recursive_mutex> lock(manager_->Mutex());
    RequestEntry(key, value, loadType, ticket, extra);
    return ticket;
}

// Expects the manager's mutex to be held. The entry has reached a final state by the time this
// returns.
void ResourceGroup::RequestEntry(const ResourceKey& key, int32_t value, int32_t loadType, uint64_t ticket,
                                 uint32_t extra) {
    // Kinds unknown to SlotOfKind share slot 0, where only the id tells them apart.
    auto& slot = slots_[ResourceKey::SlotOfKind(key.kind)];
    auto it = slot.find(key.id);
    GroupEntry* entry;
    if (it == slot.end()) {
        auto e = std::make_unique<GroupEntry>();
        e->key = key;
        e->created = platform::sys::timeGetTime();
        e->loadType = loadType;
        e->value = value;
        entry = e.get();
        slot.emplace(key.id, std::move(e));
    } else {
        // A repeated request joins the entry as it is: its own value and load type are not
        // applied, and the first requester's stay in force.
        entry = it->second.get();
        ++entry->count;
    }
    entry->waiting.emplace_back(ticket, extra);
    // The bare pointer stays good when Clear moves the entry aside, since only the owning
    // unique_ptr moves, not the entry.
    if (ticket) byTicket_[ticket] = entry;

    // Only a fresh entry is looked up. One that ended as MISSING or FAILED is not tried again;
    // later requests get the same state until Clear removes it.
    if (entry->state == GroupEntry::NEW) {
        SourceFileManager* sources = SourceFileManager::Instance();
        ResourceKey k = key;
        FrameRecord* frame = sources ? sources->GetPicture(SourceFileManager::INFINITE_WAIT, k, false) : nullptr;
        if (!frame || frame->pieceCount <= 0) {
            entry->state = GroupEntry::MISSING;
        } else {
            entry->frame = frame;
            // Points into the heap-allocated entry, so the address holds for the entry's life;
            // FreePieces takes it back.
            frame->groupEntryKey = &entry->key;
            entry->pieceCount = frame->pieceCount;
            entry->pieces.resize(frame->pieceCount);
            // Placements are borrowed from the frame, so its piece vector must not be reallocated
            // while the entry uses them.
            for (int i = 0; i < frame->pieceCount; ++i) entry->pieces[i].placement = &frame->pieces[i];
            entry->state = GroupEntry::LOADING;
        }
    }
    if (entry->state == GroupEntry::LOADING) {
        // Runs one step more than there are pieces: with 2 pieces, steps 0 and 1 load them and
        // step 2 finds nothing left and ends the loop. A failed piece ends it earlier.
        for (int i = 0; i <= entry->pieceCount && LoadNextPiece(*entry); ++i) {
        }
    }
    NotifyWaiting(*entry);
}

// Loads the piece at index `loaded` in the form the load type asks for. One failure marks the
// whole entry FAILED; pieces loaded before it stay until FreePieces.
bool ResourceGroup::LoadNextPiece(GroupEntry& entry) {
    if (entry.loaded >= entry.pieceCount) {
        entry.state = GroupEntry::COMPLETE;
        return false;
    }
    PieceLoad& piece = entry.pieces[entry.loaded];
    SourceFileManager* sources = SourceFileManager::Instance();
    PackFile* file = entry.frame && entry.frame->clip ? entry.frame->clip->pieceFile : nullptr;
    bool ok = false;
    if (sources && file) {
        switch (entry.loadType) {
            case 0: ok = LoadTexturePiece(entry, piece); break;
            case 1: ok = sources->ReadPieceImage(piece.placement->imageOffset, file, &piece.colour, &piece.mask); break;
            case 3:
                ok = file->ReadAt(piece.placement->imageOffset, piece.placement->dataLength, piece.stream);
                break;
            case 5:
            case 6:
            case 7:
            case 8:
            case 9: {
                const PieceReader& r = g_readers[entry.loadType];
                // Only load type 5 passes a flag on, the frame's header byte from offset 20; the
                // others get 0.
                uint8_t flag = entry.loadType == 5 ? entry.frame->headerBytes[3] : 0;
                piece.object = r.read ? r.read(file, piece.placement->imageOffset, piece.placement->dataLength, flag)
                                      : nullptr;
                ok = piece.object != nullptr;
                break;
            }
            default: ok = false;
        }
    }
    if (!ok) {
        entry.state = GroupEntry::FAILED;
        return false;
    }
    ++entry.loaded;
    if (entry.loaded >= entry.pieceCount) entry.state = GroupEntry::COMPLETE;
    return true;
}

// Takes one of two ways, by the result of ReadRawPiece: 1 builds the texture straight from the raw
// bytes, 2 fails, and other results decode the piece into bitmaps and copy the pixels.
// LoadNextPiece has already made sure that the source manager, frame, clip and file exist.
bool ResourceGroup::LoadTexturePiece(GroupEntry& entry, PieceLoad& piece) {
    SourceFileManager* sources = SourceFileManager::Instance();
    PackFile* file = entry.frame->clip->pieceFile;
    const PiecePlacement& pl = *piece.placement;
    if (!device_ || pl.width <= 0 || pl.height <= 0) return false;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    int raw = sources->ReadRawPiece(pl.imageOffset, file, &data, &length);
    if (raw == 2) return false;
    if (raw == 1) {
        gfx::ITexture* tex = nullptr;
        gfx::Result r = gfx::CreateTextureFromFileInMemoryEx(
            device_, data, length, static_cast<uint32_t>(pl.width), static_cast<uint32_t>(pl.height), 1, 0,
            gfx::Format::Unknown, gfx::Pool::Managed, gfx::ImageFilter::None, gfx::ImageFilter::None, 0, nullptr, &tex);
        if (r != gfx::kOk || !tex) {
            CountTextureFailure(r);
            return false;
        }
        piece.texture = tex;
        if (pow2_) {
            gfx::SurfaceDesc desc;
            tex->GetLevelDesc(0, &desc);
            if (desc.width == 0 || desc.height == 0) {
                tex->Release();
                piece.texture = nullptr;
                return true;
            }
            // The scale is the share of the texture the piece covers, as the device may create a
            // larger one: a piece 100 wide in a texture 128 wide gives 0.78125.
            piece.uScale = static_cast<float>(pl.width) / static_cast<float>(desc.width);
            piece.vScale = static_cast<float>(pl.height) / static_cast<float>(desc.height);
        }
        return true;
    }
    if (!piece.texture) {
        gfx::ITexture* tex = nullptr;
        gfx::Result r = gfx::CreateTexture(device_, static_cast<uint32_t>(pl.width), static_cast<uint32_t>(pl.height),
                                           1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &tex);
        if (r != gfx::kOk || !tex) {
            CountTextureFailure(r);
            return false;
        }
        piece.texture = tex;
        gfx::SurfaceDesc desc;
        tex->GetLevelDesc(0, &desc);
        if (desc.width && desc.height) {
            piece.uScale = static_cast<float>(pl.width) / static_cast<float>(desc.width);
            piece.vScale = static_cast<float>(pl.height) / static_cast<float>(desc.height);
        }
    }
    FIBITMAP *colour = nullptr, *mask = nullptr;
    // The texture is filled only if the read succeeded, but either bitmap is unloaded whatever the
    // outcome.
    bool ok = sources->ReadPieceImage(pl.imageOffset, file, &colour, &mask) && FillTexture(piece, colour, mask);
    if (colour) FreeImage_Unload(colour);
    if (mask) FreeImage_Unload(mask);
    if (!ok) {
        piece.texture->Release();
        // Cleared so that FreePieces does not release the same texture a second time.
        piece.texture = nullptr;
    }
    return ok;
}

// Copies the picture into level 0 of the piece's texture. Colour and mask must have exactly the
// placement's size; a mask, when there is one, replaces the colour bitmap's alpha.
bool ResourceGroup::FillTexture(PieceLoad& piece, FIBITMAP* colour, FIBITMAP* mask) {
    const PiecePlacement& pl = *piece.placement;
    unsigned w = static_cast<unsigned>(pl.width), h = static_cast<unsigned>(pl.height);
    if (!colour || FreeImage_GetWidth(colour) != w || FreeImage_GetHeight(colour) != h) return false;
    // Colour as 32 bits (a 24-bit picture gets alpha 255; a 32-bit one keeps its own alpha).
    FIBITMAP* c32 = FreeImage_ConvertTo32Bits(colour);
    FIBITMAP* m8 = nullptr;
    if (mask) {
        if (FreeImage_GetWidth(mask) != w || FreeImage_GetHeight(mask) != h) {
            if (c32) FreeImage_Unload(c32);
            return false;
        }
        // An 8-bit mask is cloned rather than used directly, so m8 can be unloaded below while the
        // caller still owns its mask.
        m8 = FreeImage_GetBPP(mask) == 8 ? FreeImage_Clone(mask) : FreeImage_ConvertToGreyscale(mask);
    }
    bool ok = c32 && (!mask || m8);
    // The level may be clamped by the device: never write past it.
    gfx::SurfaceDesc desc;
    if (ok && (piece.texture->GetLevelDesc(0, &desc) != gfx::kOk || desc.width < w || desc.height < h)) ok = false;
    gfx::LockedRect locked;
    if (ok && piece.texture->LockRect(0, &locked, nullptr, gfx::LockFlags::Discard) == gfx::kOk) {
        for (unsigned i = 0; i < h; ++i) {
            const uint8_t* src = FreeImage_GetScanLine(c32, static_cast<int>(h - 1 - i));
            const uint8_t* m = m8 ? FreeImage_GetScanLine(m8, static_cast<int>(h - 1 - i)) : nullptr;
            // Rows are stepped by the locked pitch, which may be larger than w * 4.
            uint8_t* dst = static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(i) * locked.pitch;
            for (unsigned x = 0; x < w; ++x) {
                // Packs A8R8G8B8: alpha 0x80 with full red and no green or blue gives 0x80FF0000.
                uint32_t texel = uint32_t(m ? m[x] : src[x * 4 + FI_RGBA_ALPHA]) << 24 |
                                 uint32_t(src[x * 4 + FI_RGBA_RED]) << 16 | uint32_t(src[x * 4 + FI_RGBA_GREEN]) << 8 |
                                 uint32_t(src[x * 4 + FI_RGBA_BLUE]);
                std::memcpy(dst + x * 4, &texel, 4);
            }
        }
        piece.texture->UnlockRect(0);
    } else {
        ok = false;
    }
    if (c32) FreeImage_Unload(c32);
    if (m8) FreeImage_Unload(m8);
    return ok;
}

// Posts the entry's present state once per waiting ticket. Ticket 0 stands for a request without a
// requester and gets no message. Emptying the list keeps a later request from answering the
// earlier ones again.
void ResourceGroup::NotifyWaiting(GroupEntry& entry) {
    NotificationQueue* queue = NotificationQueue::Instance();
    for (const auto& [ticket, extra] : entry.waiting) {
        if (!ticket || !queue) continue;
        NotificationRecord r;
        r.state = entry.state;
        r.value = static_cast<uint32_t>(entry.value);
        // The message carries a bare pointer, so the entry has to outlive it; the requester's
        // count holds it until release.
        r.resource = &entry;
        queue->Post(r, ticket, extra);
    }
    entry.waiting.clear();
}

void ResourceGroup::ReleaseResource(const ResourceKey& key, uint64_t ticket) {
    // Unmapped first, so a message still queued is dropped instead of delivering a pointer to an
    // entry that may be freed below.
    if (ticket)
        if (NotificationQueue* queue = NotificationQueue::Instance()) queue->UnmapTicket(ticket);
    std::lock_guard<std::recursive_mutex> lock(manager_->Mutex());
    std::lock_guard<std::mutex> groupLock(groupMutex_);
    GroupEntry* entry = nullptr;
    // A ticket leads to the exact entry, even one that Clear has detached. The key is the fallback
    // and reaches cached entries only.
    auto bt = ticket ? byTicket_.find(ticket) : byTicket_.end();
    if (bt != byTicket_.end()) {
        entry = bt->second;
        byTicket_.erase(bt);
    } else {
        entry = FindEntry(key);
    }
    if (!entry) return;
    if (entry->count > 0) --entry->count;
    // An entry taken out by Clear is freed when its last holder lets go.
    if (entry->count == 0) {
        for (auto it = detached_.begin(); it != detached_.end(); ++it) {
            if (it->get() == entry) {
                FreePieces(**it);
                detached_.erase(it);
                break;
            }
        }
    }
}

void ResourceGroup::Clear() {
    std::lock_guard<std::recursive_mutex> lock(manager_->Mutex());
    for (auto& slot : slots_) {
        for (auto& [id, e] : slot) {
            // Held entries keep their address and their tickets, so requesters can go on using
            // them and release them later.
            if (e->count > 0) {
                detached_.push_back(std::move(e));
            } else {
                // Tickets still pointing at the entry must go before it is freed, or a later
                // release would follow a dangling pointer.
                for (auto t = byTicket_.begin(); t != byTicket_.end();)
                    t = t->second == e.get() ? byTicket_.erase(t) : std::next(t);
                FreeEntry(e);
            }
        }
        slot.clear();
    }
}

void ResourceGroup::FreeEntry(std::unique_ptr<GroupEntry>& entry) {
    if (!entry) return;
    FreePieces(*entry);
    entry.reset();
}

void ResourceGroup::FreePieces(GroupEntry& e) {
    // Another entry may have claimed the frame since; its key pointer must then be left alone.
    if (e.frame && e.frame->groupEntryKey == &e.key) e.frame->groupEntryKey = nullptr;
    for (PieceLoad& p : e.pieces) {
        if (p.texture) p.texture->Release();
        if (p.colour) FreeImage_Unload(p.colour);
        if (p.mask) FreeImage_Unload(p.mask);
        if (p.object && e.loadType >= 5 && e.loadType <= 9 && g_readers[e.loadType].destroy)
            g_readers[e.loadType].destroy(p.object);
        // Resetting the piece leaves no pointer that could be freed twice.
        p = PieceLoad();
    }
    e.pieces.clear();
}

// Takes no lock and may return an entry in any state, including FAILED. Detached entries are not
// found.
GroupEntry* ResourceGroup::FindEntry(const ResourceKey& key) const {
    const auto& slot = slots_[ResourceKey::SlotOfKind(key.kind)];
    auto it = slot.find(key.id);
    return it == slot.end() ? nullptr : it->second.get();
}

size_t ResourceGroup::EntryCount() const {
    size_t n = 0;
    for (const auto& s : slots_) n += s.size();
    return n;
}

}  // namespace quillon
