/*
 * Packs and unpacks the QRX format, both as streams and as whole buffers. The encoder keeps recent
 * input in a ring and links positions that share a two-byte hash into chains, which it searches
 * for the longest match. The decoder rebuilds the same ring from its own output, so both sides
 * must advance their write index byte for byte alike, starting at 0. Input may arrive in pieces of
 * any size because all progress is held in members. Compress and Expand put the head and the
 * streaming classes together.
 */
#include "launcher/QrxCodec.h"

#include <algorithm>
#include <cstring>

namespace qrx {

namespace {

// Each byte is made unsigned first; a plain char of 0x80 or more could sign-extend and overwrite
// the other half. The result is signed, so FF FF reads as -1.
int16_t Read16(const char* p) {
    return static_cast<int16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}

int32_t Read32(const char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
    return static_cast<int32_t>(v);
}

}  // namespace

HeadCheck ReadHead(std::string_view head, int32_t& length) {
    if (head.size() < kHeadSize) return HeadCheck::TooShort;
    if (head.substr(0, 3) != "QRX") return HeadCheck::BadTag;
    if (Read16(head.data() + 10) > kRevision) return HeadCheck::NewerRevision;
    // Written once size, tag and revision have passed, so a caller can rely on `length` only after
    // Ok.
    length = Read32(head.data() + 6);
    if (length < 0) return HeadCheck::BadLength;
    return HeadCheck::Ok;
}

uint64_t BodyLength(std::string_view head, uint64_t fileLength) {
    if (head.size() < kHeadSize || fileLength < kHeadSize) return 0;
    // Signed arithmetic lets a field larger than the file go negative and be clamped to 0. For 100
    // bytes, a field of 12 gives 88, 13 gives 87, and 5 gives 95, cut to 88.
    const int64_t claimed = static_cast<int64_t>(fileLength) - Read16(head.data() + 3);
    return static_cast<uint64_t>(std::clamp<int64_t>(claimed, 0, static_cast<int64_t>(fileLength - kHeadSize)));
}

std::string MakeHead(int32_t length) {
    std::string head = "QRX";
    head += static_cast<char>(kHeadSize & 0xFF);
    head += static_cast<char>(kHeadSize >> 8);
    head += '\0';
    const uint32_t u = static_cast<uint32_t>(length);
    // Low byte first, as Read32 expects: 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) head += static_cast<char>((u >> (8 * i)) & 0xFF);
    head += static_cast<char>(kRevision & 0xFF);
    head += static_cast<char>(kRevision >> 8);
    return head;
}

// ---- decoder --------------------------------------------------------------------------------

Decoder::Decoder(uint32_t length) : length_(length) {}

void Decoder::Feed(const uint8_t* data, size_t size, std::string& out) {
    size_t i = 0;
    // Output of this call: at most 18 bytes per input byte, cut to what is left to produce.
    const size_t room = std::min<uint64_t>(uint64_t{size} * kMaxMatch + kMaxMatch, length_ - produced_);
    const size_t base = out.size();
    // Sized once before the loop so that the raw pointer `o` stays valid; the unused end is cut
    // off afterwards.
    out.resize(base + room);
    uint8_t* o = reinterpret_cast<uint8_t*>(out.data()) + base;
    size_t n = 0;
    while (i < size && produced_ < length_) {
        if (itemsLeft_ == 0) {
            flags_ = data[i++];
            itemsLeft_ = 8;
            continue;
        }
        if (flags_ & 1) {
            const uint8_t c = data[i++];
            ring_[r_] = c;
            r_ = (r_ + 1) & (kRingSize - 1);
            o[n++] = c;
            ++produced_;
        } else {
            // A match can be split between two calls. Its first byte waits in pendingB0_, and
            // `continue` skips the shift and the count because the item is not finished.
            if (pendingB0_ < 0) {
                pendingB0_ = data[i++];
                continue;
            }
            const unsigned b1 = data[i++];
            // The index has 12 bits and so always lies inside the ring. b0 = 0x34 and b1 = 0x12
            // give index 0x134 (308) and length 2 + 3 = 5.
            unsigned p = static_cast<unsigned>(pendingB0_) | ((b1 & 0xF0) << 4);
            pendingB0_ = -1;
            unsigned len = (b1 & 0x0F) + kMinMatch;
            // Keeps produced_ from passing length_, which Done and the loop condition depend on.
            len = std::min<uint32_t>(len, length_ - produced_);
            // Copied byte by byte because source and target may overlap: a match one position back
            // repeats a single byte, reading what it has just written.
            for (unsigned k = 0; k < len; ++k) {
                const uint8_t c = ring_[p];
                p = (p + 1) & (kRingSize - 1);
                ring_[r_] = c;
                r_ = (r_ + 1) & (kRingSize - 1);
                o[n++] = c;
            }
            produced_ += len;
        }
        flags_ >>= 1;
        --itemsLeft_;
    }
    out.resize(base + n);
}

// ---- encoder --------------------------------------------------------------------------------

Encoder::Encoder(Reader read) : read_(std::move(read)) {
    // Chains hold only inserted positions and matches are cut to the lookahead, so this fill is
    // never copied from. The decoder's ring can therefore start with zeros.
    std::memset(ring_, ' ', sizeof ring_);
    std::fill(std::begin(next_), std::end(next_), kNil);
    std::fill(std::begin(back_), std::end(back_), kNil);
    std::fill(std::begin(head_), std::end(head_), kNil);
    group_[0] = 0;
}

int Encoder::NextByte() {
    if (inputPos_ == inputEnd_) {
        // Once the reader has answered 0 it is not called again.
        if (inputDone_) return -1;
        inputEnd_ = read_ ? read_(input_, sizeof input_) : 0;
        inputPos_ = 0;
        if (inputEnd_ == 0) {
            inputDone_ = true;
            return -1;
        }
    }
    ++bytesRead_;
    return input_[inputPos_++];
}

// back_ tells where q hangs: kNil means not linked, a smaller value is the newer neighbour, and a
// larger one is the chain head of hash b - 4097. So 4099 stands for head_[2], and no hash has to
// be recomputed.
void Encoder::Unlink(unsigned q) {
    const unsigned b = back_[q];
    if (b == kNil) return;
    const unsigned n = next_[q];
    if (b > kRingSize) {
        head_[b - kRingSize - 1] = static_cast<uint16_t>(n);
    } else {
        next_[b] = static_cast<uint16_t>(n);
    }
    // The older neighbour inherits q's link, including the chain-head marker when q was the
    // newest.
    if (n != kNil) back_[n] = static_cast<uint16_t>(b);
    next_[q] = kNil;
    back_[q] = kNil;
}

void Encoder::Insert(unsigned p) {
    const unsigned h = Hash(p);
    const unsigned old = head_[h];
    next_[p] = static_cast<uint16_t>(old);
    back_[p] = static_cast<uint16_t>(kRingSize + 1 + h);
    if (old != kNil) back_[old] = static_cast<uint16_t>(p);
    head_[h] = static_cast<uint16_t>(p);
}

void Encoder::FlushGroup(std::string& out) {
    out.append(reinterpret_cast<const char*>(group_), groupBytes_);
    group_[0] = 0;
    // Slot 0 stays reserved for the flag byte; eight matches fill the group to 1 + 16 = 17 bytes.
    groupBytes_ = 1;
    groupItems_ = 0;
}

bool Encoder::Step(std::string& out) {
    if (finished_) return false;
    if (!started_) {
        started_ = true;
        while (lookahead_ < kMaxMatch) {
            const int c = NextByte();
            if (c < 0) break;
            ring_[lookahead_] = static_cast<uint8_t>(c);
            // The start of the ring is mirrored behind its end, so comparisons and Hash can read
            // past index 4095 without wrapping.
            ring_[kRingSize + lookahead_] = static_cast<uint8_t>(c);
            ++lookahead_;
        }
    }
    // Output grows by whole groups, so a call may pass the target by part of a group.
    const size_t target = out.size() + kBlockSize;
    while (lookahead_ > 0 && out.size() < target) {
        // Longest match along the chain of the current position; the newest wins a tie.
        size_t best = 0;
        unsigned bestPos = 0;
        bool full = false;
        for (unsigned c = head_[Hash(pos_)]; c != kNil; c = next_[c]) {
            size_t k = 0;
            while (k < kMaxMatch && ring_[c + k] == ring_[pos_ + k]) ++k;
            if (k > best) {
                best = k;
                bestPos = c;
            }
            if (k == kMaxMatch) {
                full = true;
                break;
            }
        }
        // Dropping an older entry affects only which matches are found later, not whether the
        // output decodes correctly.
        if (full && next_[bestPos] != kNil) Unlink(next_[bestPos]);
        // Near the end of the input, ring bytes beyond the lookahead are stale and must not count
        // as matched.
        best = std::min(best, lookahead_);
        // A full group is written only when a ninth item arrives, so the last group is left for
        // the end of the input.
        if (groupItems_ == 8) FlushGroup(out);
        if (best >= kMinMatch) {
            // The reverse of the decoder's reading: position 308 with length 5 becomes 0x34 0x12.
            // The flag bit stays clear.
            group_[groupBytes_++] = static_cast<uint8_t>(bestPos & 0xFF);
            group_[groupBytes_++] = static_cast<uint8_t>(((bestPos >> 4) & 0xF0) | (best - kMinMatch));
        } else {
            group_[0] |= static_cast<uint8_t>(1u << groupItems_);
            group_[groupBytes_++] = ring_[pos_];
            best = 1;
        }
        ++groupItems_;
        for (size_t i = 0; i < best; ++i) {
            const unsigned s = (pos_ + kMaxMatch) & (kRingSize - 1);
            // Position s is about to be overwritten, so it must leave its chain first; otherwise a
            // later search would follow it to different bytes.
            Unlink(s);
            const int c = NextByte();
            if (c >= 0) {
                ring_[s] = static_cast<uint8_t>(c);
                if (s < kMaxMatch) ring_[s + kRingSize] = static_cast<uint8_t>(c);
            } else {
                // With no input left the lookahead shrinks by one per step until the outer loop
                // stops.
                --lookahead_;
            }
            Insert(pos_);
            pos_ = (pos_ + 1) & (kRingSize - 1);
        }
    }
    if (lookahead_ == 0) {
        if (groupItems_ > 0) FlushGroup(out);
        finished_ = true;
    }
    // The call that finishes still answers true, since it may have added output; the next one
    // answers false.
    return true;
}

// ---- whole buffers ----------------------------------------------------------------------------

std::string Compress(std::string_view data) {
    std::string out = MakeHead(static_cast<int32_t>(data.size()));
    size_t at = 0;
    // The reader hands out slices of `data` and answers 0 at its end. Empty data yields the
    // 12-byte head alone.
    Encoder encoder([&](uint8_t* buffer, size_t size) {
        const size_t n = std::min(size, data.size() - at);
        std::memcpy(buffer, data.data() + at, n);
        at += n;
        return n;
    });
    while (encoder.Step(out)) {
    }
    return out;
}

bool Expand(std::string_view file, std::string& out) {
    int32_t length = 0;
    if (ReadHead(file, length) != HeadCheck::Ok) return false;
    Decoder decoder(static_cast<uint32_t>(length));
    std::string result;
    // The length in the head is only a claim, so the reservation is also bounded by what the body
    // could expand to: 100 body bytes allow at most 1816.
    result.reserve(std::min<size_t>(static_cast<size_t>(length), (file.size() - kHeadSize) * kMaxMatch + 16));
    decoder.Feed(reinterpret_cast<const uint8_t*>(file.data()) + kHeadSize, BodyLength(file, file.size()), result);
    // A body that ends early leaves `out` untouched.
    if (!decoder.Done()) return false;
    out = std::move(result);
    return true;
}

}  // namespace qrx
