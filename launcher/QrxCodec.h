// The QRX compressed format: a 12-byte head ("QRX", head size 12, a reserved byte, the
// uncompressed length, the writer revision) and an LZSS body over a 4096-byte ring: groups of a
// flag byte and up to eight items, a set bit a literal byte, a clear bit a match of two bytes
// b0 b1 copying (b1 & 0x0F) + 3 bytes from the absolute ring index b0 | (b1 & 0xF0) << 4.
//
// The streaming encoder and decoder here keep their memory fixed whatever the file size; the
// file class Cls_Zip and the package builder use them, and so do the fuzz target and the
// benchmark through the in-memory helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qrx {

constexpr size_t kHeadSize = 12;
constexpr int16_t kRevision = 3;
constexpr size_t kRingSize = 4096;
constexpr size_t kMaxMatch = 18;
constexpr size_t kMinMatch = 3;
constexpr size_t kBlockSize = 40960;  // file input and output pass through blocks of this size

enum class HeadCheck { Ok, TooShort, BadTag, NewerRevision, BadLength };

// Checks the head and reads the uncompressed length. The reserved byte and the head-size field
// are not checked; the body always begins at offset 12. A negative length is refused.
HeadCheck ReadHead(std::string_view head, int32_t& length);

// The number of body bytes of a QRX file of `fileLength` bytes with this head: the file length
// minus the head's head-size field, no more than the bytes after offset 12 and no less than 0.
// (A head that claims 13 bytes leaves the last byte of the file out of the body.)
uint64_t BodyLength(std::string_view head, uint64_t fileLength);

// The head for `length` bytes, written by revision 3.
std::string MakeHead(int32_t length);

// Expands a body fed in pieces of any size. Output goes to `out` (appended).
class Decoder {
public:
    explicit Decoder(uint32_t length);
    // Consumes body bytes until the whole length is produced; the rest of `data` is ignored.
    void Feed(const uint8_t* data, size_t size, std::string& out);
    bool Done() const { return produced_ == length_; }
    uint32_t Produced() const { return produced_; }

private:
    uint8_t ring_[kRingSize] = {};
    uint32_t length_;
    uint32_t produced_ = 0;
    uint32_t r_ = 0;
    unsigned flags_ = 0;
    int itemsLeft_ = 0;  // items left in the current group
    int pendingB0_ = -1;
};

// Compresses the bytes that `read` hands out (it fills the buffer and answers the count, 0 at
// the end). Every call of Step appends at least one block of output unless the input ended.
class Encoder {
public:
    using Reader = std::function<size_t(uint8_t* buffer, size_t size)>;
    explicit Encoder(Reader read);
    // Encodes until `out` holds kBlockSize bytes more or the input ends; false once finished.
    bool Step(std::string& out);
    uint64_t BytesRead() const { return bytesRead_; }

private:
    static constexpr uint16_t kNil = kRingSize;
    int NextByte();
    unsigned Hash(unsigned p) const { return (ring_[p] | (ring_[p + 1] << 8)) & (kRingSize - 1); }
    void Unlink(unsigned q);
    void Insert(unsigned p);
    void FlushGroup(std::string& out);

    Reader read_;
    uint8_t input_[kBlockSize];
    size_t inputPos_ = 0, inputEnd_ = 0;
    bool inputDone_ = false;
    uint64_t bytesRead_ = 0;

    uint8_t ring_[kRingSize + kMaxMatch];
    uint16_t next_[kRingSize];   // next older index of the chain
    uint16_t back_[kRingSize];   // newer index, or kRingSize + 1 + hash for the chain head
    uint16_t head_[kRingSize];   // newest index of each chain
    unsigned pos_ = 0;
    size_t lookahead_ = 0;
    bool started_ = false;
    bool finished_ = false;
    uint8_t group_[1 + 2 * 8];
    size_t groupBytes_ = 1;
    int groupItems_ = 0;
};

// Whole-buffer helpers: the QRX file of `data`, and the bytes of a QRX file (false when the
// head is refused or the body ends before the length is reached).
std::string Compress(std::string_view data);
bool Expand(std::string_view file, std::string& out);

}  // namespace qrx
