// Fuzz target of a link table: loaded, every code looked up.
#include <cstddef>
#include <cstdint>

#include "engine/scene3d/ModelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto table = quillon::ModelFile::LoadLinkTableFromBytes(data, size)) {
        for (auto& [id, entry] : table->entries)
            for (uint32_t code = 0; code < 256; ++code)
                if (quillon::LinkPoint* p = entry.set->FindByCode(code)) (void)p->bone;
    }
    return 0;
}
