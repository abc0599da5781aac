// A little-endian byte builder for the 3D file writers: numbers, strings with their length
// word, chunks with their 8-byte header (the length word is patched when the chunk ends).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qx::modelwriter {

struct ChunkBytes {
    std::vector<uint8_t> b;

    size_t Size() const { return b.size(); }
    void U8(uint8_t v) { b.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Floats(const float* f, int n) {
        for (int i = 0; i < n; ++i) F32(f[i]);
    }
    void Zeros(size_t n) { b.insert(b.end(), n, 0); }
    void Bytes(const std::vector<uint8_t>& v) { b.insert(b.end(), v.begin(), v.end()); }
    void Str(const std::string& s) {
        U32(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    void PutU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // Starts a chunk; answers where its header is, for EndChunk.
    size_t BeginChunk(uint32_t id) {
        size_t at = b.size();
        U32(id);
        U32(0);
        return at;
    }
    void EndChunk(size_t at) { PutU32(at + 4, static_cast<uint32_t>(b.size() - at)); }
};

}  // namespace qx::modelwriter
