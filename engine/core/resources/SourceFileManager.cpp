/*
 * Registers picture sources and turns keys into frames, clips and bitmaps. Registration reads only
 * the header and entry table of a pack or piece index into per-kind slots. The first lookup that
 * misses takes the pack's pending entry and loads its block, joining clip data from the pack with
 * piece lists from the piece file. Image records are read later still, through one shared work
 * buffer, and finished pieces go to a cache. Index entries are filed, and the timed lookups run,
 * under one recursive mutex. Clip records stay owned by the manager until it is destroyed, so the
 * raw pointers in the lookup maps stay valid that long.
 */
#include "engine/core/resources/SourceFileManager.h"

#include "platform/gfx/BitmapLoader.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <new>

#include "engine/core/resources/ByteReader.h"
#include "engine/core/resources/DefinitionFiles.h"

namespace quillon {

namespace {
SourceFileManager* g_sources = nullptr;
constexpr size_t kIndexHeader = 88;
constexpr size_t kWorkBufferStart = 1048576;

// Holds one clip's fixed 18 bytes as parsed: code at 0, flag at 1, table id at 2, anchor offset at
// 6, anchor length at 10 and frame count at 14, with 8 bytes per frame after them. The anchor
// offset is 1-based from the block start, and 0 means there is none.
struct ClipHead {
    uint8_t code = 0;
    uint8_t flag3D = 0;
    uint32_t tableId = 0;
    uint32_t anchorOffset = 0;
    uint32_t anchorLength = 0;
    std::vector<std::pair<uint32_t, uint32_t>> frames;  // (frame code, 1-based header offset)
};

// Reads a resource block of a pack on demand: blocks carry no length, so the bytes from the
// block start are fetched in growing steps as far as the reads reach (never past the file).
class BlockReader {
public:
    // The base must not lie past the end of the file, or the subtraction would wrap; LoadBlock
    // checks this before it builds a reader. The counter is held by reference and grows with each
    // successful fetch.
    BlockReader(PackFile* file, uint64_t base, uint64_t& counter)
        : file_(file), base_(base), limit_(file->Size() - base), counter_(counter) {}

    size_t Size() const { return static_cast<size_t>(limit_); }
    bool Has(size_t o, size_t n) {
        // Comparing n with the room left, instead of testing o + n against the limit, keeps the
        // sum from overflowing for large offsets.
        if (o > limit_ || n > limit_ - o) return false;
        return Ensure(o + n);
    }
    // The readers take little-endian values and give 0 when the bytes cannot be had. A caller that
    // must tell a stored 0 from a missing value has to ask Has first.
    uint8_t U8(size_t o) { return Has(o, 1) ? buf_[o] : 0; }
    int16_t I16(size_t o) { return Has(o, 2) ? static_cast<int16_t>(buf_[o] | buf_[o + 1] << 8) : 0; }
    uint32_t U32(size_t o) {
        if (!Has(o, 4)) return 0;
        return uint32_t(buf_[o]) | uint32_t(buf_[o + 1]) << 8 | uint32_t(buf_[o + 2]) << 16 |
               uint32_t(buf_[o + 3]) << 24;
    }

private:
    // Extends the buffer so that it covers the block from its start to `end`. The new size is the
    // largest of `end`, twice the present size and 4096, cut to the limit: a first request for 26
    // bytes fetches 4096, and a later one reaching byte 5000 grows the buffer to 8192. Only the
    // added part is read from the file.
    bool Ensure(size_t end) {
        if (end <= buf_.size()) return true;
        size_t want = std::max<size_t>(end, buf_.size() * 2);
        want = std::max<size_t>(want, 4096);
        want = static_cast<size_t>(std::min<uint64_t>(want, limit_));
        size_t have = buf_.size();
        buf_.resize(want);
        if (!file_->ReadAt(base_ + have, buf_.data() + have, want - have)) {
            // Shrinking back keeps buf_.size() equal to the bytes really read; otherwise a later
            // Has would accept the zero filler as file data.
            buf_.resize(have);
            return false;
        }
        counter_ += want - have;
        return true;
    }

    PackFile* file_;
    uint64_t base_;
    uint64_t limit_;
    uint64_t& counter_;
    std::vector<uint8_t> buf_;
};

// Type 10 is handled by ReadPieceImage before it gets here, and type 5 is served by ReadRawPiece,
// so both fall to unknown.
FREE_IMAGE_FORMAT FormatOfType(uint8_t type) {
    switch (type) {
        case 1: return FIF_PNG;
        case 2: return FIF_JPEG;
        case 3: return FIF_BMP;
        case 4: return FIF_TARGA;
        default: return FIF_UNKNOWN;
    }
}

FIBITMAP* Decode(FREE_IMAGE_FORMAT fif, uint8_t* data, uint32_t length) {
    // FreeImage treats a memory stream opened with no bytes as an empty one for writing, so a zero
    // length is turned away first.
    if (length == 0) return nullptr;
    // The stream wraps the caller's bytes without copying them, so they must stay in place until
    // it is closed after decoding.
    FIMEMORY* mem = FreeImage_OpenMemory(data, length);
    if (!mem) return nullptr;
    FIBITMAP* dib = platform::gfx::LoadBitmapFromMemory(fif, mem);
    FreeImage_CloseMemory(mem);
    return dib;
}
}  // namespace

SourceFileManager::SourceFileManager()
    : workBuffer_(static_cast<uint8_t*>(std::calloc(kWorkBufferStart, 1))), workSize_(kWorkBufferStart) {
    // Throwing before g_sources is set keeps a manager without a buffer from becoming the
    // instance.
    if (!workBuffer_) throw std::bad_alloc();
    g_sources = this;
}

SourceFileManager::~SourceFileManager() {
    // A manager built later replaces the global pointer, so an older one being destroyed must not
    // clear it.
    if (g_sources == this) g_sources = nullptr;
}

SourceFileManager* SourceFileManager::Instance() { return g_sources; }

// Matches the last three characters against lower-case names, so the caller has to lower the path
// first. No dot is looked for, and a trailing slash or backslash means a folder whatever comes
// before it.
int32_t SourceFileManager::FileTypeOf(const std::string& p) {
    if (p.empty()) return FILE_OTHER;
    char last = p.back();
    if (last == '/' || last == '\\') return FILE_FOLDER;
    if (p.size() < 3) return FILE_OTHER;
    std::string e = p.substr(p.size() - 3);
    static const std::pair<const char*, int32_t> kTypes[] = {
        {"act", FILE_ACT}, {"vnp", FILE_VNP}, {"voc", FILE_VOC}, {"cfg", FILE_CFG}, {"sdc", FILE_SDC},
        {"mmc", FILE_MMC}, {"png", FILE_PNG}, {"bmp", FILE_BMP}, {"dds", FILE_DDS}, {"jpg", FILE_JPG},
        {"tga", FILE_TGA}, {"tif", FILE_TIF}, {"cur", FILE_CUR}, {"ani", FILE_ANI}, {"eqc", FILE_EQC},
        {"pte", FILE_PTE}, {"pdp", FILE_PDP}, {"ptb", FILE_PTB}};
    for (const auto& t : kTypes)
        if (e == t.first) return t.second;
    return FILE_OTHER;
}

// Sends a source where its type belongs: indexes are read at once, definition files go to the
// current loader, and the rest is kept as loose. The lowered copy serves only to find the type;
// the original spelling is what gets opened or stored. An index that cannot be read, or a
// definition file with no current loader, is passed over without a report. A null path is stored
// as an empty loose source.
void SourceFileManager::AddSource(const char* path, int32_t category, int32_t n1, int32_t n2, int32_t n3) {
    std::string original = path ? path : "";
    std::string lower = original;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int32_t type = path ? FileTypeOf(lower) : FILE_OTHER;
    DefinitionFiles* loader = DefinitionFiles::Current();
    switch (type) {
        case FILE_VNP: ReadPackIndex(original); return;
        case FILE_PDP: ReadPieceIndex(original); return;
        case FILE_CFG:
        case FILE_MMC:
        case FILE_PTE:
        case FILE_PTB:
            if (loader) loader->AddDefinitionFile(6, original);
            return;
        case FILE_SDC:
            if (loader) loader->AddDefinitionFile(7, original);
            return;
        default: loose_[category].push_back({original, type, n1, n2, n3});
    }
}

// The returned pointer survives the adding of other categories, because map nodes do not move, but
// a later AddSource to the same category may move the elements inside the vector.
const std::vector<LooseSource>* SourceFileManager::GetLooseSources(int32_t category) const {
    auto it = loose_.find(category);
    return it == loose_.end() ? nullptr : &it->second;
}

bool SourceFileManager::ReadPackIndex(const std::string& path) { return ReadIndex(path, false); }
bool SourceFileManager::ReadPieceIndex(const std::string& path) { return ReadIndex(path, true); }

// Checks the 88-byte header and reads the table in one go, then files the entries under the slot
// of the header's kind. Piece entries are 12 bytes (id, offset and 4 bytes left unread), pack
// entries 24 (a 16-byte reference, offset and 4 unread). Nothing is filed unless the whole table
// was read.
bool SourceFileManager::ReadIndex(const std::string& path, bool pieceIndex) {
    auto file = std::make_unique<PackFile>();
    if (!file->Open(path)) return false;
    uint8_t head[kIndexHeader];
    if (!file->ReadAt(0, head, sizeof head)) return false;
    ByteReader h(head, sizeof head);
    uint16_t marker = h.U16(0);
    int16_t kind = h.I16(2);
    uint32_t storedSize = h.U32(4), version = h.U32(8), priority = h.U32(12), count = h.U32(16);
    // The header stores the file's own size, so a file that was cut short or extended is refused
    // here.
    if (version != 2 || storedSize != file->Size() || marker == (pieceIndex ? 42 : 41)) return false;
    size_t entrySize = pieceIndex ? 12 : 24;
    // The whole entry table must lie in the file.
    if (static_cast<uint64_t>(count) * entrySize > file->Size() - kIndexHeader) return false;
    std::vector<uint8_t> table;
    if (!file->ReadAt(kIndexHeader, count * entrySize, table)) return false;

    // The file work is finished by now, so lookups on other threads wait only while the entries
    // are being filed.
    std::lock_guard<std::recursive_timed_mutex> lock(mutex_);
    Slot& slot = slots_[ResourceKey::SlotOfKind(kind)];
    PackFile* f = file.get();
    ByteReader r(table.data(), table.size());
    for (uint32_t i = 0; i < count; ++i) {
        size_t o = i * entrySize;
        if (pieceIndex) {
            uint32_t id = r.U32(o);
            uint32_t off = r.U32(o + 4);
            // Stored offsets are 1-based, so 89 becomes 88; a stored 0 also becomes 0.
            PieceTableEntry e{f, priority, id, off ? off - 1 : 0};
            // For a repeated id the higher priority wins, and on a tie the entry registered first
            // stays.
            auto it = slot.pieceTables.find(id);
            if (it == slot.pieceTables.end())
                slot.pieceTables.emplace(id, e);
            else if (it->second.priority < priority)
                it->second = e;
        } else {
            PictureRef ref;
            std::copy(table.begin() + o, table.begin() + o + 16, ref.bytes);
            ResourceKey key = ResourceKey::FromPackRef(&ref);
            uint32_t off = r.U32(o + 16);
            auto it = slot.packs.find(key.id);
            if (it == slot.packs.end()) {
                slot.packs.emplace(key.id, PackEntry{f, priority, key, off ? off - 1 : 0});
            } else if (it->second.priority < priority) {
                it->second.file = f;
                it->second.blockOffset = off ? off - 1 : 0;
                it->second.priority = priority;
            }
        }
    }
    (pieceIndex ? pdpFiles_ : vnpFiles_).push_back(std::move(file));
    return true;
}

// The mutex is recursive, so a thread that already holds it can call the locking lookups. The
// value INFINITE_WAIT blocks without limit instead of being taken as a number of milliseconds.
bool SourceFileManager::Lock(uint32_t timeoutMs) {
    if (timeoutMs == INFINITE_WAIT) {
        mutex_.lock();
        return true;
    }
    return mutex_.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

// Works in two passes. The first parses every clip head and returns on a failed check before
// anything is filed. The second joins each clip with its piece table and files the frames and the
// clip; there a failed check drops just that clip or frame. It changes the slot maps and
// allClips_, so the mutex must be held.
void SourceFileManager::LoadBlock(const PackEntry& entry, Slot& slot) {
    PackFile* vnp = entry.file;
    if (!vnp) return;
    const int32_t kind = entry.key.kind;
    uint64_t base = entry.blockOffset;
    uint64_t size = vnp->Size();
    if (base >= size) return;
    BlockReader b(vnp, base, packBytesRead_);
    if (!b.Has(0, 26)) return;
    int16_t clipCount = b.I16(24);
    std::vector<ClipHead> heads;
    size_t cur = 26;
    for (int c = 0; c < clipCount; ++c) {
        if (!b.Has(cur, 18)) return;  // a failed read files nothing
        ClipHead h;
        h.code = b.U8(cur);
        h.flag3D = b.U8(cur + 1);
        h.tableId = b.U32(cur + 2);
        h.anchorOffset = b.U32(cur + 6);
        h.anchorLength = b.U32(cur + 10);
        uint32_t n = b.U32(cur + 14);
        cur += 18;
        // The product is taken in 64 bits, since a count of 0x20000000 times 8 would wrap to 0 in
        // 32. Checking before the reserve keeps a wrong count from asking for more memory than the
        // file could fill.
        if (static_cast<uint64_t>(n) * 8 > b.Size() - cur) return;
        h.frames.reserve(n);
        for (uint32_t j = 0; j < n; ++j, cur += 8) h.frames.emplace_back(b.U32(cur), b.U32(cur + 4));
        heads.push_back(std::move(h));
    }

    for (const ClipHead& h : heads) {
        // A clip is left out when it names no piece table, has no frames, or its table has not
        // been registered in this slot by the time the block is loaded.
        if (h.tableId == 0 || h.frames.empty()) continue;
        auto pt = slot.pieceTables.find(h.tableId);
        if (pt == slot.pieceTables.end()) continue;
        PackFile* pdp = pt->second.file;
        uint32_t tableOffset = pt->second.blockOffset;
        uint8_t th[8];
        if (!pdp->ReadAt(tableOffset, th, 8)) continue;
        uint32_t k = ByteReader(th, 8).U32(4);
        // The table has an 8-byte head with the pair count in its second half, then 8 bytes per
        // pair: a frame code and a 1-based list offset.
        if (k == 0 || static_cast<uint64_t>(k) * 8 > pdp->Size() - tableOffset - 8) continue;
        std::vector<uint8_t> pairsBytes;
        if (!pdp->ReadAt(tableOffset + 8, k * 8, pairsBytes)) continue;
        ByteReader pairs(pairsBytes.data(), pairsBytes.size());

        auto clip = std::make_unique<ClipRecord>();
        clip->pieceFile = pdp;
        clip->frameTableOffset = tableOffset;
        clip->frameCount = static_cast<uint32_t>(h.frames.size());
        clip->flag3D = h.flag3D;
        // Sized once and not resized afterwards, because slot.frames keeps the addresses of these
        // elements.
        clip->frames.resize(h.frames.size());

        for (size_t j = 0; j < h.frames.size(); ++j) {
            FrameRecord& fr = clip->frames[j];
            fr.frameCode = h.frames[j].first;
            fr.clip = clip.get();
            uint32_t hoff = h.frames[j].second;
            // Frame header, or one piece at (0, 0) when the frame has none.
            int pieceCount = 1;
            std::vector<int16_t> pos{0, 0, 0};
            FrameRecord head;
            if (hoff > 1) {
                size_t ho = hoff - 1;
                if (!b.Has(ho, 52)) continue;
                pieceCount = b.I16(ho);
                // Each piece has three 16-bit values (x, y, layer) after the 52-byte header, so 3
                // pieces need 18 more bytes. A failed check leaves the frame out of slot.frames,
                // with only its code and clip set.
                if (pieceCount <= 0 || !b.Has(ho + 52, static_cast<size_t>(pieceCount) * 6)) continue;
                head.left = b.I16(ho + 2);
                head.top = b.I16(ho + 4);
                // Kinds 8 and 16 keep width and height at 12 and 14, the others at 6 and 8.
                bool at12 = kind == 8 || kind == 16;
                head.width = b.I16(ho + (at12 ? 12 : 6));
                head.height = b.I16(ho + (at12 ? 14 : 8));
                head.headerValue = b.I16(ho + 10);
                head.headerU32 = b.U32(ho + 16);
                head.headerBytes[0] = b.U8(ho + 21);
                head.headerBytes[1] = b.U8(ho + 22);
                head.headerBytes[2] = b.U8(ho + 23);
                head.headerBytes[3] = b.U8(ho + 20);
                for (int s = 0; s < 4; ++s) head.headerShorts[s] = b.I16(ho + 36 + s * 2);
                pos.resize(static_cast<size_t>(pieceCount) * 3);
                for (int p = 0; p < pieceCount * 3; ++p) pos[p] = b.I16(ho + 52 + p * 2);
            }
            for (uint32_t q = 0; q < k; ++q) {
                // Only the low 24 bits are compared, so frame code 0x02000005 matches a pair
                // stored as 0x00000005. The loop does not stop at a match: a later pair that also
                // builds replaces the earlier result.
                if ((pairs.U32(q * 8) & 0xFFFFFF) != (fr.frameCode & 0xFFFFFF)) continue;
                uint32_t listOff = pairs.U32(q * 8 + 4);
                if (listOff == 0) continue;
                uint64_t lo = static_cast<uint64_t>(tableOffset) + listOff - 1;
                uint8_t cnt[2];
                if (!pdp->ReadAt(lo, cnt, 2)) continue;
                int16_t listCount = ByteReader(cnt, 2).I16(0);
                // A list shorter than the header's piece count fails the frame.
                if (listCount <= 0 || listCount < pieceCount) continue;
                std::vector<uint8_t> list;
                if (!pdp->ReadAt(lo + 2, static_cast<size_t>(pieceCount) * 12, list)) continue;
                ByteReader l(list.data(), list.size());
                // BuildFrame.
                int bias = 0;
                // The top byte of the frame code decides for kind 8 whether positions carry the
                // offset of 300; values 2 to 4 do. A stored x of 340 then becomes 40.
                uint32_t top = fr.frameCode >> 24;
                if (kind == 16 || kind == 32 || kind == 128 || (kind == 8 && top >= 2 && top <= 4)) bias = 300;
                FrameRecord built = head;
                built.frameCode = fr.frameCode;
                built.clip = clip.get();
                built.pieceCount = pieceCount;
                built.pieces.resize(pieceCount);
                bool ok = true;
                for (int p = 0; p < pieceCount; ++p) {
                    PiecePlacement& pl = built.pieces[p];
                    pl.x = static_cast<int16_t>(pos[p * 3] - bias);
                    pl.y = static_cast<int16_t>(pos[p * 3 + 1] - bias);
                    pl.layer = static_cast<int16_t>(pos[p * 3 + 2] - (kind == 32 ? 10 : 0));
                    pl.dataLength = l.U32(p * 12);
                    uint32_t rec = l.U32(p * 12 + 4);
                    // Image offsets are 1-based from the start of the piece table, not of the
                    // file: table offset 1000 and a stored 501 give 1500. A stored 0, or a result
                    // beyond 32 bits, rejects the whole frame, as imageOffset holds only 32 bits.
                    uint64_t abs = static_cast<uint64_t>(tableOffset) + rec - 1;
                    if (rec == 0 || abs > 0xFFFFFFFFull) ok = false;
                    pl.imageOffset = static_cast<uint32_t>(abs);
                    pl.width = l.I16(p * 12 + 8);
                    pl.height = l.I16(p * 12 + 10);
                }
                if (!ok) continue;
                // The frame is built aside and moved in only when every piece passed, so a failed
                // pair cannot spoil a result from an earlier one.
                fr = std::move(built);
                ResourceKey fk = ResourceKey::FrameKey(entry.key, fr.frameCode);
                slot.frames[fk.id] = &fr;
            }
        }

        if (h.anchorOffset != 0) {
            size_t ao = h.anchorOffset - 1;
            if (b.Has(ao, 20)) {
                for (int p = 0; p < 3; ++p) {
                    int16_t x = b.I16(ao + p * 4), y = b.I16(ao + p * 4 + 2);
                    // A point counts as present only if its stored x is not 0; y is not tested.
                    // Stored coordinates are shifted by 300, so 300 means 0.
                    if (x != 0) clip->points[p] = {static_cast<int16_t>(x - 300), static_cast<int16_t>(y - 300), true};
                }
                int16_t bx[4];
                bool any = false;
                for (int s = 0; s < 4; ++s) {
                    bx[s] = b.I16(ao + 12 + s * 2);
                    any = any || bx[s] != 0;
                }
                // One non-zero value is enough to make the box present, and then all four are
                // shifted, so a stored 0 beside it becomes -300.
                if (any) {
                    clip->boxPresent = true;
                    for (int s = 0; s < 4; ++s) clip->box[s] = static_cast<int16_t>(bx[s] - 300);
                }
                if (h.anchorLength > 28 && b.Has(ao + 28, 4)) {
                    clip->countA = b.U8(ao + 28);
                    clip->countB = b.U8(ao + 29);
                    // At most four extra values are taken whatever the two counts add up to:
                    // counts of 3 and 2 still read 4. Reading stops early where the file ends.
                    int kx = std::min(clip->countA + clip->countB, 4);
                    for (int e = 0; e < kx && b.Has(ao + 32 + e * 4, 4); ++e) clip->extra[e] = b.U32(ao + 32 + e * 4);
                }
            }
        }
        ResourceKey ck = ResourceKey::ClipKey(entry.key, h.code);
        // A clip code repeated within a pack repoints the map to the later record, while the
        // earlier one stays alive in allClips_.
        slot.clips[ck.id] = clip.get();
        allClips_.push_back(std::move(clip));
    }
}

// Tries the loaded frames first, then the redirected key, and last loads the pending pack and
// looks once more. The mutex must be held, as a miss changes the slot's maps.
FrameRecord* SourceFileManager::FindFrame(ResourceKey& key, bool redirect) {
    Slot& slot = slots_[ResourceKey::SlotOfKind(key.kind)];
    auto it = slot.frames.find(key.id);
    if (it != slot.frames.end()) return it->second;
    if (redirect && (key.kind == 8 || key.kind == 16)) {
        DefinitionFiles* loader = DefinitionFiles::Current();
        uint64_t repl = loader ? loader->FindLookRedirect(ResourceKey::PictureToPackKey(key).id) : 0;
        if (repl) {
            // Only the id changes and the kind stays, so the slot chosen above still fits. The
            // caller's key keeps the new id even if the lookup then fails.
            key.id = ResourceKey::RedirectPictureKey(key.kind, key.id, repl);
            it = slot.frames.find(key.id);
            if (it != slot.frames.end()) return it->second;
        }
    }
    ResourceKey pack = ResourceKey::PictureToPackKey(key);
    if (pack.kind == 0) return nullptr;
    auto pe = slot.packs.find(pack.id);
    if (pe == slot.packs.end()) return nullptr;
    // The entry is copied because erasing it destroys the original. Taking it out before loading
    // means a later miss in the same pack returns null without reading the block again.
    PackEntry entry = pe->second;
    slot.packs.erase(pe);
    LoadBlock(entry, slot);
    it = slot.frames.find(key.id);
    return it == slot.frames.end() ? nullptr : it->second;
}

// Follows the same steps as FindFrame over the clip map. One block load fills both maps, so a clip
// asked for after a picture of the same pack is usually found at once.
ClipRecord* SourceFileManager::FindClip(ResourceKey& key, bool redirect) {
    Slot& slot = slots_[ResourceKey::SlotOfKind(key.kind)];
    auto it = slot.clips.find(key.id);
    if (it != slot.clips.end()) return it->second;
    if (redirect && (key.kind == 8 || key.kind == 16)) {
        DefinitionFiles* loader = DefinitionFiles::Current();
        uint64_t repl = loader ? loader->FindLookRedirect(ResourceKey::ClipToPackKey(key).id) : 0;
        if (repl) {
            key.id = ResourceKey::RedirectClipKey(key.kind, key.id, repl);
            it = slot.clips.find(key.id);
            if (it != slot.clips.end()) return it->second;
        }
    }
    ResourceKey pack = ResourceKey::ClipToPackKey(key);
    auto pe = slot.packs.find(pack.id);
    if (pe == slot.packs.end()) return nullptr;
    PackEntry entry = pe->second;
    slot.packs.erase(pe);
    LoadBlock(entry, slot);
    it = slot.clips.find(key.id);
    return it == slot.clips.end() ? nullptr : it->second;
}

FrameRecord* SourceFileManager::GetPicture(uint32_t timeoutMs, ResourceKey& key, bool redirect) {
    if (!Lock(timeoutMs)) return nullptr;
    FrameRecord* f = FindFrame(key, redirect);
    mutex_.unlock();
    return f;
}

ClipRecord* SourceFileManager::GetPictureByKey(bool redirect, ResourceKey& key, uint32_t timeoutMs) {
    if (!Lock(timeoutMs)) return nullptr;
    ClipRecord* c = FindClip(key, redirect);
    mutex_.unlock();
    return c;
}

// Takes no lock, so the caller must hold Mutex() for the call; it always allows a redirect.
ClipRecord* SourceFileManager::GetPictureUnlocked(ResourceKey& key) { return FindClip(key, true); }

Picture* SourceFileManager::MakePicture(const PictureRef* ref) {
    if (!ref) return nullptr;
    return MakePictureById(ResourceKey::FromPictureRef(ref));
}

// Works on a copy of the key, so a redirect does not reach the caller. The frame is used after the
// mutex is released, which its lasting ownership in allClips_ allows. The result belongs to the
// caller and goes back through FreePicture.
Picture* SourceFileManager::MakePictureById(const ResourceKey& k) {
    ResourceKey key = k;
    FrameRecord* frame = GetPicture(INFINITE_WAIT, key, true);
    if (!frame || !frame->clip || frame->pieceCount <= 0 || frame->pieces.empty()) return nullptr;
    auto* pic = new Picture();
    pic->pieceCount = frame->pieceCount;
    pic->headerValue = frame->headerValue;
    pic->firstLayer = frame->pieces[0].layer;
    pic->frames = new PictureFrame[frame->pieceCount]();
    for (int i = 0; i < frame->pieceCount; ++i) {
        const PiecePlacement& p = frame->pieces[i];
        PictureFrame& pf = pic->frames[i];
        pf.x = p.x;
        pf.y = p.y;
        pf.width = p.width;
        pf.height = p.height;
        // A piece that cannot be made leaves a null bitmap here, and the picture is still returned
        // with its other pieces.
        pf.bitmap = MakePieceBitmap(frame->clip->pieceFile, p.imageOffset);
    }
    return pic;
}

void SourceFileManager::FreePicture(Picture* picture) {
    if (!picture) return;
    for (int i = 0; picture->frames && i < picture->pieceCount; ++i)
        if (picture->frames[i].bitmap) FreeImage_Unload(picture->frames[i].bitmap);
    delete[] picture->frames;
    delete picture;
}

// Reads the 9-byte record head and then all its data into the start of the work buffer, replacing
// what the previous record left there.
bool SourceFileManager::ReadRecord(uint32_t offset, PackFile* file, uint8_t& type, uint32_t& len1,
                                   uint32_t& len2) {
    uint8_t head[9];
    if (!file || !file->ReadAt(offset, head, 9)) return false;
    ByteReader h(head, 9);
    type = h.U8(0);
    len1 = h.U32(1);
    // Only type 10 has a second part. With lengths 5000 and 800, 5800 bytes are read and the mask
    // starts at byte 5000 of the buffer.
    len2 = type == 10 ? h.U32(5) : 0;
    uint64_t total = static_cast<uint64_t>(len1) + len2;
    // The record's data must lie in the file; the work buffer never outgrows it.
    if (total > file->Size() || offset + 9ull + total > file->Size()) return false;
    if (workSize_ < total) {
        // The new block is obtained before the old one is released, so on failure the buffer and
        // workSize_ still agree. Old contents are not carried over, as the read below replaces
        // them.
        uint8_t* grown = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
        if (!grown) return false;
        workBuffer_.reset(grown);
        workSize_ = static_cast<size_t>(total);
    }
    return file->ReadAt(offset + 9ull, workBuffer_.get(), static_cast<size_t>(total));
}

// Type 10 gives two JPEG images, colour and mask, and succeeds only if both decode; other known
// types give colour alone and leave the mask null. On success the caller must unload what it
// receives.
bool SourceFileManager::ReadPieceImage(uint32_t offset, PackFile* file, FIBITMAP** colour, FIBITMAP** mask) {
    *colour = nullptr;
    *mask = nullptr;
    uint8_t type;
    uint32_t l1, l2;
    if (!ReadRecord(offset, file, type, l1, l2)) return false;
    if (type == 10) {
        FIBITMAP* c = Decode(FIF_JPEG, workBuffer_.get(), l1);
        if (!c) return false;
        FIBITMAP* m = Decode(FIF_JPEG, workBuffer_.get() + l1, l2);
        if (!m) {
            FreeImage_Unload(c);
            return false;
        }
        *colour = c;
        *mask = m;
        return true;
    }
    FREE_IMAGE_FORMAT fif = FormatOfType(type);
    if (fif == FIF_UNKNOWN) return false;
    *colour = Decode(fif, workBuffer_.get(), l1);
    return *colour != nullptr;
}

// Looks at the type byte first, so that "not a raw record" (0) is told apart from a raw record
// that could not be read (2). The second case covers any ReadRecord failure, including data
// running past the file. On 1 the pointer leads into the work buffer and holds only until the next
// record is read.
int SourceFileManager::ReadRawPiece(uint32_t offset, PackFile* file, const uint8_t** data, uint32_t* length) {
    uint8_t head[9];
    if (!file || !file->ReadAt(offset, head, 9) || head[0] != 5) return 0;
    uint8_t type;
    uint32_t l1, l2;
    if (!ReadRecord(offset, file, type, l1, l2)) return 2;
    *data = workBuffer_.get();
    *length = l1;
    return 1;
}

// Returns a cached copy if there is one; otherwise it decodes the record, converts the colour to
// 32 bits and puts the mask into the alpha channel.
FIBITMAP* SourceFileManager::MakePieceBitmap(PackFile* file, uint32_t offset) {
    if (FIBITMAP* kept = pieces_.Copy(file, offset)) return kept;
    FIBITMAP *colour, *mask;
    if (!ReadPieceImage(offset, file, &colour, &mask)) return nullptr;
    ++piecesDecoded_;
    FIBITMAP* out = FreeImage_ConvertTo32Bits(colour);
    if (out && mask) {
        // FreeImage_SetChannel needs an 8-bit source of the same size as the target, so a mask of
        // another depth is converted first. Cloning in the other case lets the grey bitmap be
        // unloaded the same way on both paths.
        FIBITMAP* grey = FreeImage_GetBPP(mask) == 8 ? FreeImage_Clone(mask) : FreeImage_ConvertToGreyscale(mask);
        bool ok = grey && FreeImage_SetChannel(out, grey, FICC_ALPHA);
        if (grey) FreeImage_Unload(grey);
        // A colour bitmap whose mask could not be applied is dropped rather than returned without
        // its transparency.
        if (!ok) {
            FreeImage_Unload(out);
            out = nullptr;
        }
    }
    FreeImage_Unload(colour);
    if (mask) FreeImage_Unload(mask);
    pieces_.Keep(file, offset, out);
    return out;
}

}  // namespace quillon
