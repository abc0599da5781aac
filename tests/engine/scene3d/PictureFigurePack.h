// A pack for 3D picture tests: the sample figure as the clip of a kind-8 pack whose pictures are
// rendered from its 3D model, and the picture references that name it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/resources/ResourceKey.h"
#include "tools/figurewriter/SkinnedFigure.h"

namespace quillon::test {

// The figure as the picture of a kind-8 pack whose clip is rendered from its 3D model: look
// `number` of group 16, part `part`; frames mesh (its header value holding `scale` as a float,
// its frame value `number`),
// skin, animations of actions 3 and 9, model; with `linkTable`, that binding table as the
// look's code-5 entry (part `part` + 15); `mesh` fills the mesh frame's owner id (header
// offsets 36-39) and forced action (offset 21). Writes name.vnp and name.pdp in `dir`.
struct PictureMeshHeader {
    uint32_t ownerId = 0;
    uint8_t forcedAction = 0;
};
bool WritePictureFigurePack(const qx::figure::FigureFiles& files, const std::string& dir, const char* name,
                            uint32_t number, uint8_t part, float scale,
                            const std::vector<uint8_t>* linkTable = nullptr, PictureMeshHeader mesh = {});

// The 16-byte reference of that picture for a resource code, direction byte and action byte.
PictureRef PictureFigureRef(uint32_t number, uint8_t part, uint8_t direction, uint8_t action);

}  // namespace quillon::test
