// Skinned figures made by the project: the sample installation's dealer (a card dealer in a
// white shirt, black vest and red bow tie, nine bones, a looping two-second dealing motion and
// a painted 256 x 256 texture) and a plain skinned column of any size for benchmarks. Every
// file is made by the writers of tools/modelwriter, deterministically.
#pragma once

#include <cstdint>
#include <vector>

namespace qx::figure {

struct FigureFiles {
    std::vector<uint8_t> mesh;       // mesh file "1.1", geometry B, material 1
    std::vector<uint8_t> skeleton;   // skeleton file
    std::vector<uint8_t> animation;  // animation file (loops)
    std::vector<uint8_t> model;      // model file: material 1 with the texture embedded
    std::vector<uint8_t> texture;    // the texture as a PNG
    uint32_t vertexCount = 0;
    uint32_t boneCount = 0;
    uint32_t length = 0;             // animation length, ms
};

// The dealer: about 1.05 units around the origin in x, standing on y = 0, facing -z.
FigureFiles MakeDealerFigure();

// A column of `rings` x `sides` vertices along y, on a chain of `bones` bones, each blend set
// on two neighbouring bones; a swaying loop of one second. (2 000 vertices and 20 bones: rings
// 100, sides 20.)
FigureFiles MakeSkinnedColumn(uint32_t rings, uint32_t sides, uint32_t bones);

// The pack of the sample installation: kind 16, look 60 type 3 (the dealer's body): frames
// 0x010000 mesh, 0x020000 skeleton, 0x030003 and 0x030009 the animation (actions 3 and 9),
// 0x040000 the model; every file stored as it stands; the clip is marked 3D. `scale` goes into the
// mesh frame's header value (the figure's scale; 0 leaves it at 1). Writes name.vnp and name.pdp
// in `dir`.
bool WriteFigurePack(const FigureFiles& figure, const char* dir, const char* name, float scale = 0.0f);

// The scale of the sample installation's dealer: its two units stand 100 pixels tall.
constexpr float kSampleDealerScale = 50.0f;

}  // namespace qx::figure
