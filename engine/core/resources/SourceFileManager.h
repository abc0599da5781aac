// The engine's file side for pictures: pack indexes (.vnp) and piece indexes (.pdp) read at
// registration, resource blocks loaded on first use, loose sources by category, and the
// Picture records of QL_GetPicture.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/resources/PackFile.h"
#include "engine/core/resources/PieceBitmapCache.h"
#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceKey.h"

struct FIBITMAP;

namespace quillon {

enum ResourceFileType : int32_t {
    FILE_FOLDER = 0, FILE_ACT = 1, FILE_VNP = 2, FILE_VOC = 3, FILE_CFG = 4, FILE_SDC = 5, FILE_MMC = 6,
    FILE_PNG = 10, FILE_BMP = 11, FILE_DDS = 12, FILE_JPG = 13, FILE_TGA = 14, FILE_TIF = 15, FILE_CUR = 16,
    FILE_ANI = 17, FILE_EQC = 18, FILE_PTE = 19, FILE_PDP = 20, FILE_PTB = 21, FILE_OTHER = 100
};

struct PackEntry {
    PackFile* file = nullptr;
    uint32_t priority = 0;
    ResourceKey key;
    uint32_t blockOffset = 0;  // 0-based
};

struct PieceTableEntry {
    PackFile* file = nullptr;
    uint32_t priority = 0;
    uint32_t id = 0;
    uint32_t blockOffset = 0;  // 0-based
};

struct LooseSource {
    std::string path;  // as registered (its case kept for opening)
    int32_t type = FILE_OTHER;
    int32_t n1 = 0, n2 = 0, n3 = 0;
};

class SourceFileManager {
public:
    static constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFFu;
    static constexpr int SLOT_COUNT = 8;

    SourceFileManager();
    ~SourceFileManager();
    static SourceFileManager* Instance();

    static int32_t FileTypeOf(const std::string& lowerPath);

    void AddSource(const char* path, int32_t category, int32_t n1, int32_t n2, int32_t n3);
    void FinishSources() {}
    const std::vector<LooseSource>* GetLooseSources(int32_t category) const;

    bool ReadPackIndex(const std::string& path);
    bool ReadPieceIndex(const std::string& path);

    // Frame by picture key; `key` may be rewritten by a look redirect. Null on a miss or when
    // the manager mutex cannot be taken within `timeoutMs`.
    FrameRecord* GetPicture(uint32_t timeoutMs, ResourceKey& key, bool redirect);
    ClipRecord* GetPictureByKey(bool redirect, ResourceKey& clipKey, uint32_t timeoutMs);
    ClipRecord* GetPictureUnlocked(ResourceKey& clipKey);

    Picture* MakePicture(const PictureRef* ref);
    Picture* MakePictureById(const ResourceKey& key);
    static void FreePicture(Picture* picture);

    // A 32-bit bitmap with alpha from a piece's image record, or null; the caller frees it. A
    // piece made before comes as a copy of the one kept then, not decoded again.
    FIBITMAP* MakePieceBitmap(PackFile* file, uint32_t imageOffset);
    // Colour (and, for type 10, mask) bitmap of an image record.
    bool ReadPieceImage(uint32_t imageOffset, PackFile* file, FIBITMAP** colour, FIBITMAP** mask);
    // 0 not a raw record, 2 buffer cannot grow, 1 with the bytes in the work buffer.
    int ReadRawPiece(uint32_t imageOffset, PackFile* file, const uint8_t** data, uint32_t* length);

    std::recursive_timed_mutex& Mutex() { return mutex_; }
    // For tests: how many bytes were read from .vnp files.
    uint64_t PackBytesRead() const { return packBytesRead_; }
    // For tests: how many piece bitmaps were decoded from their image records.
    uint64_t PiecesDecoded() const { return piecesDecoded_; }
    size_t PendingPackEntries(int slot) const { return slots_[slot].packs.size(); }

private:
    struct Slot {
        std::unordered_map<uint64_t, ClipRecord*> clips;
        std::unordered_map<uint64_t, FrameRecord*> frames;
        std::unordered_map<uint32_t, PieceTableEntry> pieceTables;
        std::unordered_map<uint64_t, PackEntry> packs;
    };

    bool ReadIndex(const std::string& path, bool pieceIndex);
    bool Lock(uint32_t timeoutMs);
    FrameRecord* FindFrame(ResourceKey& key, bool redirect);
    ClipRecord* FindClip(ResourceKey& key, bool redirect);
    void LoadBlock(const PackEntry& entry, Slot& slot);
    bool ReadRecord(uint32_t imageOffset, PackFile* file, uint8_t& type, uint32_t& len1, uint32_t& len2);

    Slot slots_[SLOT_COUNT];
    std::list<std::unique_ptr<PackFile>> vnpFiles_;
    std::list<std::unique_ptr<PackFile>> pdpFiles_;
    std::vector<std::unique_ptr<ClipRecord>> allClips_;
    std::map<int32_t, std::vector<LooseSource>> loose_;
    // Records are read into it whole. Zeroed by calloc: memory fresh from the system comes zeroed
    // without a pass over it, so the pages a record never reaches are never touched.
    struct FreeBytes {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], FreeBytes> workBuffer_;
    size_t workSize_ = 0;
    std::recursive_timed_mutex mutex_;
    uint64_t packBytesRead_ = 0;
    PieceBitmapCache pieces_;
    std::atomic<uint64_t> piecesDecoded_{0};
};

}  // namespace quillon
