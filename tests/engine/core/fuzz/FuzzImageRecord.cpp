// One image record of a .pdp: type byte, lengths, picture bytes.
#include <FreeImage.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/resources/SourceFileManager.h"
#include "tests/engine/core/fuzz/FuzzFiles.h"

using namespace quillon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!data) return 0;
    std::string path = fuzz::WriteTemp("record.pdp", data, size);
    PackFile file;
    // Input that Open turns down ends the run here, before any image is decoded.
    if (!file.Open(path)) return 0;
    SourceFileManager m;
    if (FIBITMAP* b = m.MakePieceBitmap(&file, 0)) FreeImage_Unload(b);
    // Both start as null because a record may yield just one of them, or neither; whatever was
    // made is unloaded below.
    FIBITMAP *colour = nullptr, *mask = nullptr;
    m.ReadPieceImage(0, &file, &colour, &mask);
    if (colour) FreeImage_Unload(colour);
    if (mask) FreeImage_Unload(mask);
    const uint8_t* raw = nullptr;
    uint32_t len = 0;
    m.ReadRawPiece(0, &file, &raw, &len);
    return 0;
}
