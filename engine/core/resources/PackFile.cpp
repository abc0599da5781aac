/*
 * Serves bounded reads from one open file, checking them against the size measured when it was
 * opened.
 */
#include "engine/core/resources/PackFile.h"

#include "platform/system/Files.h"

namespace quillon {

PackFile::~PackFile() { Close(); }

bool PackFile::Open(const std::string& path) {
    Close();
    path_ = platform::sys::ResolvePath(path);
    file_ = std::fopen(path_.c_str(), "rb");
    if (!file_) return false;
    if (fseeko(file_, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    off_t end = ftello(file_);
    // If the position cannot be told, the size becomes 0 and only empty reads succeed.
    size_ = end < 0 ? 0 : static_cast<uint64_t>(end);
    return true;
}

void PackFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
}

bool PackFile::ReadAt(uint64_t offset, void* out, size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Comparing count with the bytes left avoids offset + count wrapping: with size 100 and offset
    // 90, a count of 10 passes and 11 fails.
    if (!file_ || offset > size_ || count > size_ - offset) return false;
    if (count == 0) return true;
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, count, file_) == count;
}

bool PackFile::ReadAt(uint64_t offset, size_t count, std::vector<uint8_t>& out) {
    // Checked before the resize, so an impossible count allocates nothing.
    if (offset > size_ || count > size_ - offset) return false;
    out.resize(count);
    return ReadAt(offset, out.data(), count);
}

}  // namespace quillon
