// The file MD5 library beside the launcher: one function, DV_GetFileMd5(path, out), that
// writes the MD5 (RFC 1321) of the file's bytes as 32 lower-case hexadecimal digits into the
// 32 bytes at `out` (no terminator) and answers 1; any other answer is a failure.
#include <cstdio>
#include <memory>

#include "platform/system/Files.h"
#include "platform/system/Md5.h"
#include "platform/text/TextCodec.h"

extern "C" __attribute__((visibility("default"))) int DV_GetFileMd5(const char* path, char* out) {
    if (!path || !out || !*path) return 0;
    // The path comes as GBK text, as the launcher passes texts across this boundary.
    const std::string file = platform::sys::ResolvePath(platform::text::GbkToUtf8(path));
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return 0;
    platform::sys::Md5 md5;
    auto buffer = std::make_unique<unsigned char[]>(1 << 16);
    size_t n = 0;
    while ((n = std::fread(buffer.get(), 1, 1 << 16, f)) > 0) md5.Update(buffer.get(), n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return 0;
    static const char kHex[] = "0123456789abcdef";
    const auto digest = md5.Finish();
    for (size_t i = 0; i < digest.size(); ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    return 1;
}
