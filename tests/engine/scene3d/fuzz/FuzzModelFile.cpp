// Fuzz target of a model file as it comes in a pack: loaded, its default material resolved.
#include <cstddef>
#include <cstdint>

#include "engine/scene3d/ModelFile.h"
#include "tests/engine/scene3d/fuzz/FuzzScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzz::FuzzRoot();
    if (auto model = quillon::ModelFile::LoadFromBytes(data, size)) {
        model->GetDefaultMaterial();
        for (auto& [id, m] : model->materials)
            if (m)
                for (auto& t : m->GetTechniques())
                    for (auto& p : t->GetPasses())
                        for (auto& u : p->GetTextureUnits()) u->GetCurrentFrameTexture();
    }
    return 0;
}
