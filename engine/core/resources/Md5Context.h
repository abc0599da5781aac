// Incremental MD5 (RFC 1321) with a lower-case hexadecimal result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/Md5.h"

namespace quillon {

class Md5Context {
public:
    Md5Context();
    virtual ~Md5Context() = default;

    void Update(const void* bytes, size_t count);
    // The 32-character digest text; the context is spent afterwards.
    std::string FinalHex();
    void Final(uint8_t digest[16]);

private:
    platform::sys::Md5 md5_;
};

class Md5Util {
public:
    // Digest text of `length` bytes; empty text when `data` is null.
    static std::string StringDigest(const void* data, size_t length);
    // Digest text of a whole file; empty text when it cannot be opened.
    static std::string FileDigest(const std::string& path);
};

}  // namespace quillon
