/*
 * Wraps the platform's MD5 so that digests of memory blocks and files come out as text. Both
 * helpers feed a fresh context and finish it once through FinalHex, which formats the bytes from
 * Final.
 */
#include "engine/core/resources/Md5Context.h"

#include <cstdio>
#include <cstring>

#include "platform/system/Files.h"

namespace quillon {

Md5Context::Md5Context() = default;

void Md5Context::Update(const void* bytes, size_t count) { md5_.Update(bytes, count); }

void Md5Context::Final(uint8_t digest[16]) {
    auto d = md5_.Finish();
    std::memcpy(digest, d.data(), d.size());
}

std::string Md5Context::FinalHex() {
    uint8_t digest[16];
    Final(digest);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (uint8_t b : digest) {
        // The high half of the byte comes first, so 0x3A becomes "3a".
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

std::string Md5Util::StringDigest(const void* data, size_t length) {
    // Only a null pointer gives empty text; zero bytes at a valid pointer still give a
    // 32-character digest.
    if (!data) return std::string();
    Md5Context ctx;
    ctx.Update(data, length);
    return ctx.FinalHex();
}

std::string Md5Util::FileDigest(const std::string& path) {
    std::string real = platform::sys::ResolvePath(path);
    FILE* f = std::fopen(real.c_str(), "rb");
    if (!f) return std::string();
    Md5Context ctx;
    unsigned char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) ctx.Update(buf, n);
    std::fclose(f);
    return ctx.FinalHex();
}

}  // namespace quillon
