// The 32-bit piece bitmaps the source manager has decoded, kept so that a picture asked for
// again (a hall tile's hover look goes back and forth between two frames with every move of the
// pointer) is not read and decoded from its pack again. A piece is kept by its piece file and
// the offset of its image record; what is handed out is a copy the caller owns and frees, so a
// cached piece has the pixels of a freshly decoded one. Bounded by a piece count and by the
// bytes of the bitmaps; the piece used longest ago goes first. Safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>

struct FIBITMAP;

namespace quillon {

class PackFile;

class PieceBitmapCache {
public:
    static constexpr size_t kDefaultPieceLimit = 256;
    static constexpr size_t kDefaultByteLimit = size_t{8} << 20;

    explicit PieceBitmapCache(size_t pieceLimit = kDefaultPieceLimit, size_t byteLimit = kDefaultByteLimit);
    ~PieceBitmapCache();
    PieceBitmapCache(const PieceBitmapCache&) = delete;
    PieceBitmapCache& operator=(const PieceBitmapCache&) = delete;

    // A copy of the piece kept for (file, offset), or null when none is kept.
    FIBITMAP* Copy(const PackFile* file, uint32_t offset);
    // Keeps a copy of `bitmap` (the caller keeps its own); one larger than the byte limit is
    // not kept.
    void Keep(const PackFile* file, uint32_t offset, FIBITMAP* bitmap);

    size_t Count() const;

private:
    struct Key {
        const PackFile* file;
        uint32_t offset;
        bool operator==(const Key& o) const { return file == o.file && offset == o.offset; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.file) ^ (std::hash<uint32_t>()(k.offset) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Entry {
        Key key;
        FIBITMAP* bitmap;
        size_t bytes;
    };

    void Trim();

    size_t pieceLimit_, byteLimit_;
    size_t bytes_ = 0;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> entries_;
    mutable std::mutex mutex_;
};

}  // namespace quillon
