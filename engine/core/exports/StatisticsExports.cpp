// Statistics, tests and utilities: counters, MD5 of bytes or a file, the memory situation, and
// test entry points that do nothing.
#include <cstring>
#include <string>

#include "engine/core/exports/QuillonExports.h"
#include "engine/core/resources/Md5Context.h"
#include "platform/system/SystemInfo.h"
#include "platform/text/TextCodec.h"

namespace {

// Clears the caller's 32 bytes and writes the digest text there (no terminator).
int32_t WriteDigest(const std::string& digest, char* out) {
    if (digest.size() != 32 || out == nullptr) return 0;
    std::memset(out, 0, 32);
    std::memcpy(out, digest.data(), 32);
    return 1;
}

int32_t Megabytes(uint64_t bytes) { return static_cast<int32_t>(bytes >> 20); }

}  // namespace

extern "C" {

int32_t QL_TestPtEffect(int32_t) { return 0; }
void QL_TestDeletePtEffect(int32_t) {}
void QL_SetPtEffectPos(int32_t, int32_t, int32_t) {}
void QL_SetDBType(int32_t) {}
int32_t QL_AddNewEffectEx(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t QL_ConsumeMem(int32_t, int32_t) { return 0; }

// The player and scene counters: the player manager and the scene render are not part of this
// form of the engine, so the counts read 0, as before the first frame.
int32_t QL_GetNpcTotalNum(void) { return 0; }
int32_t QL_GetNpcOnMovingNum(void) { return 0; }
int32_t QL_GetRendedNpcNum(void) { return 0; }
int32_t QL_GetRended2DNpcNum(void) { return 0; }
int32_t QL_GetRended3DNpcNum(void) { return 0; }

// A negative length is refused (0) rather than read as a huge count.
int32_t QL_GetStringMD5(const void* data, int32_t length, char* out) {
    if (data == nullptr || out == nullptr || length < 0) return 0;
    return WriteDigest(quillon::Md5Util::StringDigest(data, static_cast<size_t>(length)), out);
}

int32_t QL_GetFileMd5(const char* path, char* out) {
    if (out == nullptr) return 0;
    const std::string file = platform::text::GbkToUtf8(path ? path : "");
    if (file.empty()) return 0;
    return WriteDigest(quillon::Md5Util::FileDigest(file), out);
}

void QL_GetMemInfo(int32_t* totalPhysical, int32_t* availablePhysical, int32_t* totalVirtual, int32_t* availableVirtual,
                   int32_t* availableTexture) {
    if (!totalPhysical && !availablePhysical && !totalVirtual && !availableVirtual && !availableTexture) return;
    platform::sys::MemoryStatus status;
    if (platform::sys::GetMemoryStatus(status)) {
        if (totalPhysical) *totalPhysical = Megabytes(status.totalPhysical);
        if (availablePhysical) *availablePhysical = Megabytes(status.availablePhysical);
        if (totalVirtual) *totalVirtual = Megabytes(status.totalVirtual);
        if (availableVirtual) *availableVirtual = Megabytes(status.availableVirtual);
    }
    if (availableTexture) *availableTexture = 0;  // no render device in this form of the engine
}

}  // extern "C"
