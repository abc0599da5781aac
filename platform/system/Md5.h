// MD5 message digest (RFC 1321), the one implementation every program and the engine use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::sys {

class Md5 {
public:
    Md5() { Reset(); }
    void Reset();
    void Update(const void* data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    std::array<uint8_t, 16> Finish();

    // Lower-case hexadecimal digest of `bytes`.
    static std::string Hex(std::string_view bytes);

private:
    void Block(const uint8_t* block);

    uint32_t state_[4];
    uint64_t count_ = 0;  // bytes fed
    uint8_t buffer_[64];
};

}  // namespace platform::sys
