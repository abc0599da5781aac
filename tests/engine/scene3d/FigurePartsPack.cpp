/*
 * Turns each part into one block with a single clip, each code and byte pair becoming a one-piece
 * frame, and returns the result of writing them all as one pack.
 */
#include "tests/engine/scene3d/FigurePartsPack.h"

#include "tools/packwriter/PackWriter.h"

namespace quillon::test {

bool WriteFigureParts(const std::vector<FigurePart>& parts, const std::string& dir, const char* name) {
    using namespace qx::packwriter;
    PackSpec pack;
    pack.name = name;
    pack.kind = 16;
    pack.priority = 1;
    pack.tableBase = 4000;
    for (const FigurePart& part : parts) {
        BlockSpec block;
        // The reference's five bytes after the kind hold look x 256 + type.
        const uint64_t look = uint64_t{part.look} * 256 + part.type;
        block.ref[0] = 16;
        // Most significant byte first: look 77 with type 2 gives 19714, stored as 0, 0, 0, 77, 2.
        // A 32-bit look and an 8-bit type exactly fill the five bytes.
        for (int i = 0; i < 5; ++i) block.ref[1 + i] = static_cast<uint8_t>(look >> (8 * (4 - i)));
        ClipSpec clip;
        clip.flag3D = 1;
        if (!part.extraParts.empty()) {
            clip.anchor = true;
            clip.extras = true;
            // The count is one byte, so a part can name at most 255 extras; 256 would wrap to 0.
            clip.countA = static_cast<uint8_t>(part.extraParts.size());
            clip.extraValues = part.extraParts;
        }
        for (const auto& [code, bytes] : part.frames) {
            FrameSpec f;
            f.code = code;
            PieceSpec p;
            p.image.bare = true;
            p.image.data = bytes;
            p.width = p.height = 0;
            f.pieces.push_back(p);
            clip.frames.push_back(f);
        }
        block.clips.push_back(clip);
        pack.blocks.push_back(block);
    }
    Description d;
    d.packs.push_back(pack);
    return WriteDescription(d, dir);
}

}  // namespace quillon::test
