/*
 * Describes a one-block pack in memory, hands it to the pack writer, and builds the references
 * that name its picture. The model files become one-piece frames of a single clip, with the
 * animation entered under two codes; a link table, if given, goes into a second clip. Both
 * functions encode kind, group and number alike, so a reference matches only with the number and
 * part the pack was written with.
 */
#include "tests/engine/scene3d/PictureFigurePack.h"

#include <cstring>

#include "tools/packwriter/PackWriter.h"

namespace quillon::test {

bool WritePictureFigurePack(const qx::figure::FigureFiles& files, const std::string& dir, const char* name,
                            uint32_t number, uint8_t part, float scale, const std::vector<uint8_t>* linkTable,
                            PictureMeshHeader mesh) {
    using namespace qx::packwriter;
    PackSpec pack;
    pack.name = name;
    pack.kind = 8;
    pack.priority = 1;
    pack.tableBase = 3000;
    BlockSpec block;
    block.ref[0] = 8;
    block.ref[1] = 0;
    block.ref[2] = 16;  // group 16
    // Highest byte first, as in PictureFigureRef: 77 gives 0, 0, 0, 77.
    for (int i = 0; i < 4; ++i) block.ref[3 + i] = static_cast<uint8_t>(number >> (8 * (3 - i)));
    ClipSpec clip;
    clip.code = part;
    clip.flag3D = 1;
    const std::pair<uint32_t, const std::vector<uint8_t>*> frames[] = {
        {0x010000, &files.mesh}, {0x020000, &files.skeleton}, {0x030003, &files.animation},
        {0x030009, &files.animation}, {0x040000, &files.model}};
    for (const auto& [code, bytes] : frames) {
        FrameSpec f;
        // The part fills the top byte, so the mesh of part 2 gets 0x02010000.
        f.code = uint32_t{part} << 24 | code;
        if (code == 0x010000) {
            // Copies the float's bits unchanged; assigning it would convert 80.0f to the integer
            // 80.
            std::memcpy(&f.u32, &scale, 4);
            // Only the low 15 bits fit, so 32768 would be stored as 0.
            f.value = static_cast<int16_t>(number & 0x7FFF);  // the mesh value: the look's number
            // Low half first: owner 0x00012345 is stored as 0x2345, then 1.
            f.shorts[0] = static_cast<int16_t>(mesh.ownerId & 0xFFFF);
            f.shorts[1] = static_cast<int16_t>(mesh.ownerId >> 16);
            f.bytes[1] = mesh.forcedAction;  // header offset 21
        }
        PieceSpec p;
        p.image.bare = true;
        p.image.data = *bytes;
        p.width = p.height = 0;
        f.pieces.push_back(p);
        clip.frames.push_back(f);
    }
    block.clips.push_back(clip);
    if (linkTable) {
        ClipSpec links;
        // Part 2 gives code 17; a part above 240 would wrap round in the byte.
        links.code = static_cast<uint8_t>(part + 15);
        links.flag3D = 1;
        FrameSpec f;
        f.code = uint32_t{links.code} << 24 | 0x050000;
        PieceSpec p;
        p.image.bare = true;
        p.image.data = *linkTable;
        p.width = p.height = 0;
        f.pieces.push_back(p);
        links.frames.push_back(f);
        block.clips.push_back(links);
    }
    pack.blocks.push_back(block);
    Description d;
    d.packs.push_back(pack);
    return WriteDescription(d, dir);
}

PictureRef PictureFigureRef(uint32_t number, uint8_t part, uint8_t direction, uint8_t action) {
    PictureRef ref;
    ref.bytes[0] = 8;
    ref.bytes[2] = 16;
    for (int i = 0; i < 4; ++i) ref.bytes[3 + i] = static_cast<uint8_t>(number >> (8 * (3 - i)));
    ref.bytes[7] = part;
    ref.bytes[8] = direction;
    ref.bytes[10] = action;
    return ref;
}

}  // namespace quillon::test
