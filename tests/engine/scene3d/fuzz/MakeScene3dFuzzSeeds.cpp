// Writes the seeds of the 3D file fuzz targets with the writers: usual files of each format.
// Run once: qx-scene3d-fuzz-seeds <seeds folder>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/scene3d/ModelFixtures.h"
#include "tools/packwriter/ImageMaker.h"

namespace mw = qx::modelwriter;

// Creates missing folders and replaces a file of the same name, so the program can run again over
// old seeds. Binary mode keeps the bytes as the writer made them, with no newline translation.
static void Write(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& b) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::filesystem::path root(argv[1]);
    // Models: version 2 with a texture, version 3 with frames and an effect, a placeholder.
    mw::ModelSpec v2;
    v2.textures.push_back({1, qx::packwriter::MakeImage("png", 2, 2, {0xFF336699u}), -1, -1});
    mw::MaterialSpec m;
    m.id = 2;
    mw::PassSpec p;
    mw::UnitSpec u;
    // Must match the id of the texture pushed above, which is how the unit finds its picture.
    u.textureId = 1;
    p.units.push_back(u);
    m.techniques.push_back({{p}});
    v2.materials.push_back(m);
    Write(root / "model", "v2.bin", mw::BuildModel(v2));
    // Copied once `v2` is complete, so version 3 keeps its texture and material and only the lines
    // below differ.
    mw::ModelSpec v3 = v2;
    v3.version = 3;
    v3.materials[0].techniques[0].passes[0].units[0].frames = true;
    // Both frames name texture 1, the only one in the file.
    v3.materials[0].techniques[0].passes[0].units[0].frameIds = {1, 1};
    v3.materials[0].techniques[0].passes[0].units[0].effectKind = 5;
    mw::MaterialSpec placeholder;
    placeholder.id = 0xFFFF;
    v3.materials.push_back(placeholder);
    Write(root / "model", "v3.bin", mw::BuildModel(v3));

    mw::LinkEntrySpec e;
    e.id = 1;
    e.points.push_back({});
    e.aliases = {{3, 0}};
    Write(root / "link_table", "table.bin", mw::BuildLinkTable({e}));

    Write(root / "mesh", "skinned.bin", mw::BuildMesh(quillon::test::SkinnedStrip()));
    mw::MeshSpec plain;
    mw::GeometrySpec g;
    // The geometry shares no vertices, so its submesh brings its own three along with the indexes
    // of one triangle.
    g.shared = 0;
    mw::SubMeshSpec s;
    s.vertices = quillon::test::PlainVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    s.indexes = quillon::test::Indexes16({0, 1, 2});
    g.subMeshes.push_back(s);
    plain.geometries.push_back(g);
    Write(root / "mesh", "own.bin", mw::BuildMesh(plain));
    // The same triangle is written again under another chunk id, so the two files differ in the
    // kind of geometry chunk and not in content.
    plain.geometries[0].chunkId = mw::kGeometryC;
    Write(root / "mesh", "geometry_c.bin", mw::BuildMesh(plain));

    Write(root / "skeleton", "two.bin", mw::BuildSkeleton(quillon::test::StripBones()));
    mw::AnimationSpec a = quillon::test::StripAnimation();
    // The keyed chunk is switched on apart from its tracks; here it gets one track with a single
    // keyframe.
    a.keyedChunk = true;
    a.keyed = {{1, 2, {mw::KeySpec{}}}};
    Write(root / "animation", "strip.bin", mw::BuildAnimation(a));
    return 0;
}
