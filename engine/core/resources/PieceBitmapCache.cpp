/*
 * Keeps clones of decoded bitmaps in a list ordered by use, with a map from key to list node for
 * lookup. Keep puts a clone at the front and Copy moves a hit there, so Trim can evict from the
 * back. The list, the map and the byte total describe the same set and change together under the
 * mutex.
 */
#include "engine/core/resources/PieceBitmapCache.h"

#include <FreeImage.h>

namespace quillon {

namespace {
size_t BitmapBytes(FIBITMAP* bitmap) {
    return size_t{FreeImage_GetPitch(bitmap)} * FreeImage_GetHeight(bitmap);
}
}  // namespace

PieceBitmapCache::PieceBitmapCache(size_t pieceLimit, size_t byteLimit)
    : pieceLimit_(pieceLimit), byteLimit_(byteLimit) {}

PieceBitmapCache::~PieceBitmapCache() {
    for (Entry& e : order_) FreeImage_Unload(e.bitmap);
}

FIBITMAP* PieceBitmapCache::Copy(const PackFile* file, uint32_t offset) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find({file, offset});
    if (it == entries_.end()) return nullptr;
    // Splicing relinks the node without moving it, so the iterator stored in the map stays valid.
    order_.splice(order_.begin(), order_, it->second);
    return FreeImage_Clone(it->second->bitmap);
}

void PieceBitmapCache::Keep(const PackFile* file, uint32_t offset, FIBITMAP* bitmap) {
    if (!bitmap) return;
    const size_t bytes = BitmapBytes(bitmap);
    // Such a bitmap would make Trim throw out the whole cache, itself included.
    if (bytes > byteLimit_ || pieceLimit_ == 0) return;
    // Cloned before locking, so other threads need not wait for the pixel copy.
    FIBITMAP* copy = FreeImage_Clone(bitmap);
    if (!copy) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const Key key{file, offset};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        bytes_ -= it->second->bytes;
        FreeImage_Unload(it->second->bitmap);
        order_.erase(it->second);
        entries_.erase(it);
    }
    order_.push_front({key, copy, bytes});
    entries_.emplace(key, order_.begin());
    bytes_ += bytes;
    Trim();
}

size_t PieceBitmapCache::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

void PieceBitmapCache::Trim() {
    while (!order_.empty() && (entries_.size() > pieceLimit_ || bytes_ > byteLimit_)) {
        Entry& last = order_.back();
        bytes_ -= last.bytes;
        FreeImage_Unload(last.bitmap);
        // The key lives in the list node, so the map entry must go before pop_back destroys it.
        entries_.erase(last.key);
        order_.pop_back();
    }
}

}  // namespace quillon
