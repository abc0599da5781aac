/*
 * Generates skinned figures in code, a dealer and a plain test column, and writes one as a pack.
 * Builder collects tubes of rings; each tube becomes one blend set on two bones, and Mesh then
 * serialises all of them as one submesh. The makers also build a skeleton, an animation and a
 * textured model, and return the finished bytes in a FigureFiles, which WriteFigurePack wraps into
 * the frames of a single clip. Bone handles tie the parts together: tubes, skeleton and animation
 * tracks must use the same numbers.
 */
#include "tools/figurewriter/SkinnedFigure.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "tools/figurewriter/DealerTexture.h"
#include "tools/modelwriter/ChunkBytes.h"
#include "tools/modelwriter/ModelWriter.h"
#include "tools/packwriter/PackWriter.h"

namespace qx::figure {

namespace mw = qx::modelwriter;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kFvf = 0x116;  // XYZB1 | normal | one texture set: 36 bytes

// Nine floats, 36 bytes, in the order that kFvf describes and Mesh writes. Only one weight is
// stored, as the second bone of the set takes 1 - w0.
struct Vertex {
    float p[3];
    float w0;  // weight of the blend set's first bone
    float n[3];
    float uv[2];
};

// One cross-section of a tube, an ellipse lying flat at height y. Here w0 is the share of the
// tube's first bone a: 1 follows a alone, 0 follows b alone.
struct Ring {
    float x, y, z;  // centre
    float rx, rz;   // radii
    float v;        // 0 top .. 1 bottom of the part's texture region
    float w0;
};

// The geometry of one figure: vertices, 16-bit indexes and one blend set per part.
struct Builder {
    std::vector<Vertex> vertices;
    // Indexes count from the start of the shared vertex list, not from the part's first vertex, so
    // a whole figure has to stay within 65536 vertices. The dealer has 769.
    std::vector<uint16_t> indexes;
    std::vector<mw::BlendSetSpec> sets;

    // A closed tube through the rings (top to bottom) on bones {a, b}, textured over the region
    // (u0, v0)-(u1, v1) of the atlas: u around (0.75 faces -z), v along.
    void Tube(uint32_t a, uint32_t b, const std::vector<Ring>& rings, int sides, float u0, float v0, float u1,
              float v1) {
        // Both starts are taken before anything is added; the normals and the blend set below work
        // on the ranges that begin here.
        const uint32_t first = static_cast<uint32_t>(vertices.size());
        const uint32_t firstIndex = static_cast<uint32_t>(indexes.size());
        for (const Ring& r : rings) {
            // One vertex more than there are sides: the last lies where the first does but has u =
            // 1 instead of 0, so the final side does not run the texture backwards. 16 sides give
            // 17 vertices a ring.
            for (int j = 0; j <= sides; ++j) {
                const float u = static_cast<float>(j) / static_cast<float>(sides);
                const float t = u * 2.0f * kPi;
                Vertex vx{};
                // At u = 0.75 the angle is 270 degrees, cosine 0 and sine -1, so the vertex lies
                // at z - rz, the front. On the torso's region, 0.5 to 1, that is the atlas column
                // 0.5 + 0.5 * 0.75 = 0.875.
                vx.p[0] = r.x + std::cos(t) * r.rx;
                vx.p[1] = r.y;
                vx.p[2] = r.z + std::sin(t) * r.rz;
                vx.w0 = r.w0;
                vx.uv[0] = u0 + (u1 - u0) * u;
                vx.uv[1] = v0 + (v1 - v0) * r.v;
                vertices.push_back(vx);
            }
        }
        const uint32_t row = static_cast<uint32_t>(sides + 1);
        // Each pair of neighbouring rings gives one band of quads, two triangles per side. The
        // ends get no caps, which is why hands and shoes finish in a ring of radius 0.01.
        for (uint32_t i = 0; i + 1 < rings.size(); ++i)
            for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
                const uint16_t p0 = static_cast<uint16_t>(first + i * row + j), p1 = static_cast<uint16_t>(p0 + 1),
                               q0 = static_cast<uint16_t>(p0 + row), q1 = static_cast<uint16_t>(q0 + 1);
                indexes.insert(indexes.end(), {p0, q0, p1, p1, q0, q1});
            }
        // Needs the part's vertices and indexes complete, and has to run before the next part is
        // added, since it works from the two starts to the end of both lists.
        Normals(first, firstIndex);
        mw::BlendSetSpec set;
        set.bones = {a, b};
        set.vertexStart = first;
        set.vertexCount = static_cast<uint32_t>(vertices.size()) - first;
        set.indexStart = firstIndex;
        set.indexCount = static_cast<uint32_t>(indexes.size()) - firstIndex;
        sets.push_back(set);
    }

    // Smooth normals of the part: face normals summed per vertex (and across the seam).
    void Normals(uint32_t first, uint32_t firstIndex) {
        // One sum per vertex of this part. Indexes are figure-wide, so first is subtracted to
        // reach the slot.
        std::vector<std::array<float, 3>> sum(vertices.size() - first, {0, 0, 0});
        for (size_t i = firstIndex; i + 2 < indexes.size(); i += 3) {
            const float* a = vertices[indexes[i]].p;
            const float* b = vertices[indexes[i + 1]].p;
            const float* c = vertices[indexes[i + 2]].p;
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // The cross product is left at its own length, twice the triangle's area, so large
            // faces weigh more in the sum than small ones.
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            for (int k = 0; k < 3; ++k)
                for (int d = 0; d < 3; ++d) sum[indexes[i + k] - first][d] += n[d];
        }
        for (size_t v = 0; v < sum.size(); ++v) {
            // The seam's two copies share their normal.
            Vertex& vx = vertices[first + v];
            float n[3] = {sum[v][0], sum[v][1], sum[v][2]};
            for (size_t w = 0; w < sum.size(); ++w) {
                const Vertex& o = vertices[first + w];
                if (w != v && o.p[0] == vx.p[0] && o.p[1] == vx.p[1] && o.p[2] == vx.p[2])
                    for (int d = 0; d < 3; ++d) n[d] += sum[w][d];
            }
            // A vertex whose faces have no area, or cancel out, gets a zero normal instead of a
            // division by almost zero.
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int d = 0; d < 3; ++d) vx.n[d] = len > 1e-12f ? n[d] / len : 0.0f;
        }
    }

    mw::MeshSpec Mesh(const std::string& name) const {
        mw::ChunkBytes v, i;
        // Written field by field, so the bytes do not depend on the struct's layout; 12 + 4 + 12 +
        // 8 = 36 must go on matching kFvf.
        for (const Vertex& x : vertices) {
            v.Floats(x.p, 3);
            v.F32(x.w0);
            v.Floats(x.n, 3);
            v.Floats(x.uv, 2);
        }
        for (uint16_t k : indexes) i.U16(k);
        mw::GeometrySpec g;
        g.chunkId = mw::kGeometryB;
        g.name = name;
        g.shared = 1;
        g.vertexFormat = kFvf;
        // Two bones blend each vertex although only one weight is stored.
        g.blendWeights = 2;
        g.indexFormat = 101;
        g.skeletonName = name;
        g.vertices = {static_cast<uint32_t>(vertices.size()), std::move(v.b), -1};
        g.indexes = {static_cast<uint32_t>(indexes.size()), std::move(i.b), -1};
        mw::SubMeshSpec s;
        // The id of the one material that TexturedMaterial makes; the two have to change together.
        s.materialId = 1;
        s.shared = 1;
        s.blendSets = sets;
        g.subMeshes.push_back(s);
        mw::MeshSpec m;
        m.geometries.push_back(g);
        return m;
    }
};

// The position is an offset from the parent, whereas ring coordinates are measured from the floor.
// The dealer's upper arm bone thus sits at 1.0 + 0.1 + 0.55 = 1.65, between its tube's top rings
// at 1.71 and 1.66. A parent of -1 marks the root.
mw::BoneSpec Bone(const char* name, uint32_t handle, int32_t parent, float x, float y, float z) {
    mw::BoneSpec b;
    b.name = name;
    b.handle = handle;
    b.parent = parent;
    b.position[0] = x;
    b.position[1] = y;
    b.position[2] = z;
    return b;
}

// A rotation of `degrees` about the unit axis (ax, ay, az), w first.
void Turn(float* q, float degrees, float ax, float ay, float az) {
    // A quaternion holds half the angle, hence 360 and not 180: 90 degrees about x give h = 0.785
    // and q = (0.707, 0.707, 0, 0).
    const float h = degrees * kPi / 360.0f;
    q[0] = std::cos(h);
    q[1] = ax * std::sin(h);
    q[2] = ay * std::sin(h);
    q[3] = az * std::sin(h);
}

// q := a x b (w first).
void Times(float* q, const float* a, const float* b) {
    // The result is gathered in r first, so q may be the same array as a or b. The order of the
    // factors matters: swapping them gives another pose.
    const float r[4] = {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
                        a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
                        a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
                        a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
    for (int i = 0; i < 4; ++i) q[i] = r[i];
}

mw::ModelSpec TexturedMaterial(std::vector<uint8_t> png) {
    mw::ModelSpec model;
    model.version = 2;
    // Texture 1 is used by the unit below, which sits in the only pass of material 1. The PNG is
    // moved into the model, so the caller passes a copy if it still needs the bytes.
    model.textures.push_back({1, std::move(png), -1, -1});
    mw::MaterialSpec m;
    m.id = 1;
    mw::PassSpec p;
    p.ambient[0] = p.ambient[1] = p.ambient[2] = 1.0f;
    p.cull = 1;
    mw::UnitSpec u;
    u.textureId = 1;
    u.colourOp = 3;  // the layer operation "modulate": texture x lit colour
    u.colourSource1 = 2;
    u.colourSource2 = 3;
    u.alphaOp = 2;
    u.address[0] = u.address[1] = u.address[2] = 3;  // clamp: the atlas regions do not bleed
    p.units.push_back(u);
    m.techniques.push_back({{p}});
    model.materials.push_back(m);
    return model;
}

}  // namespace

FigureFiles MakeDealerFigure() {
    // Bones: the hips carry the spine and the legs; the spine the head and both arms.
    const std::vector<mw::BoneSpec> bones = {
        Bone("hips", 0, -1, 0, 1.0f, 0),         Bone("spine", 1, 0, 0, 0.1f, 0),
        Bone("head", 2, 1, 0, 0.68f, 0),         Bone("upperarm.l", 3, 1, 0.28f, 0.55f, 0),
        Bone("forearm.l", 4, 3, 0, -0.30f, 0),   Bone("upperarm.r", 5, 1, -0.28f, 0.55f, 0),
        Bone("forearm.r", 6, 5, 0, -0.30f, 0),   Bone("leg.l", 7, 0, 0.11f, -0.05f, 0),
        Bone("leg.r", 8, 0, -0.11f, -0.05f, 0),
    };
    // The tubes are given in the standing pose, from the soles at y = 0 to the crown near 2.07.
    // They and the animation's switch name bones by handle, so renumbering the list above means
    // changing both.
    Builder b;
    // In the torso w0 is the hips' share: 0 down to y = 1.25, 0.5 at 1.10, the height of the spine
    // bone, and 1 from 1.00 down, so the waist bends gradually.
    const int sides = 16;
    // Torso: hips to shoulders, closed at the neck.
    b.Tube(0, 1,
           {{0, 1.74f, 0, 0.07f, 0.06f, 0.0f, 0},   {0, 1.70f, 0, 0.19f, 0.11f, 0.05f, 0},
            {0, 1.63f, 0, 0.25f, 0.14f, 0.13f, 0},  {0, 1.45f, 0, 0.235f, 0.14f, 0.35f, 0},
            {0, 1.25f, 0, 0.205f, 0.13f, 0.58f, 0}, {0, 1.10f, 0, 0.20f, 0.13f, 0.76f, 0.5f},
            {0, 1.00f, 0, 0.21f, 0.135f, 0.88f, 1}, {0, 0.90f, 0, 0.20f, 0.13f, 1.0f, 1}},
           sides, 0.5f, 0.0f, 1.0f, 0.5f);
    // Head on the neck: a rounded top, a jaw, the neck into the collar.
    std::vector<Ring> head;
    const float cy = 1.93f;
    for (int i = 0; i <= 8; ++i) {
        // The angle runs from 9 to 153 degrees, short of both poles. The first ring is at 1.93 +
        // 0.138 = 2.068 with a radius of about 0.02; the last is at 1.805 with 0.057, which meets
        // the neck's 0.058.
        const float phi = kPi * 0.05f + kPi * 0.8f * static_cast<float>(i) / 8.0f;
        const float r = std::sin(phi);
        head.push_back({0, cy + 0.14f * std::cos(phi), -0.005f, 0.125f * r, 0.135f * r,
                        0.85f * static_cast<float>(i) / 8.0f, 0});
    }
    head.push_back({0, 1.79f, 0, 0.058f, 0.058f, 0.9f, 0.3f});
    head.push_back({0, 1.72f, 0, 0.06f, 0.06f, 1.0f, 1});
    // This quarter of the atlas is the 128 x 128 pixels that PaintDealerTexture fills with Head.
    // Each tube's region must agree with the layout there.
    b.Tube(1, 2, head, sides, 0.0f, 0.0f, 0.5f, 0.5f);
    // Arms: upper arm from the shoulder on {spine, upper arm}, forearm and hand on {upper, fore}.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 0.28f : -0.28f;
        // Relies on each forearm's handle following its upper arm's: 3 and 4 on one side, 5 and 6
        // on the other. Both arms share the same atlas regions.
        const uint32_t upper = side == 0 ? 3 : 5, fore = upper + 1;
        // The spine's share falls from 0.7 to 0.3 to 0 over the top three rings, so the shoulder
        // stretches with the body instead of breaking away when the arm lifts.
        b.Tube(1, upper,
               {{x, 1.71f, 0, 0.045f, 0.045f, 0.0f, 0.7f}, {x, 1.66f, 0, 0.07f, 0.07f, 0.12f, 0.3f},
                {x, 1.58f, 0, 0.066f, 0.066f, 0.35f, 0},   {x, 1.45f, 0, 0.058f, 0.058f, 0.7f, 0},
                {x, 1.36f, 0, 0.052f, 0.052f, 1.0f, 0}},
               10, 0.0f, 0.5f, 0.5f, 0.75f);
        // Starts at 1.37, slightly above the upper arm's end at 1.36, so the tubes overlap at the
        // elbow. The ring at 1.10 has v = 0.66, just before the painted hand begins at 0.68.
        b.Tube(upper, fore,
               {{x, 1.37f, 0, 0.052f, 0.052f, 0.0f, 0.6f}, {x, 1.31f, 0, 0.05f, 0.05f, 0.15f, 0},
                {x, 1.16f, 0, 0.044f, 0.044f, 0.5f, 0},    {x, 1.10f, 0, 0.047f, 0.047f, 0.66f, 0},
                {x, 1.05f, 0, 0.042f, 0.03f, 0.75f, 0},    {x, 0.98f, 0, 0.045f, 0.026f, 0.92f, 0},
                {x, 0.95f, 0, 0.01f, 0.01f, 1.0f, 0}},
               10, 0.0f, 0.75f, 0.5f, 1.0f);
    }
    // Legs from the hips to the shoes.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 0.11f : -0.11f;
        const uint32_t leg = side == 0 ? 7 : 8;
        // The rings at 0.12 and 0.07 have v = 0.88 and 0.93, on either side of 0.9, where the shoe
        // paint starts. From there the centre moves to z = -0.03 with a depth radius of 0.11, so
        // the toes reach forward to -0.14.
        b.Tube(0, leg,
               {{x, 0.96f, 0, 0.09f, 0.09f, 0.0f, 0.6f}, {x, 0.86f, 0, 0.088f, 0.088f, 0.1f, 0},
                {x, 0.50f, 0, 0.072f, 0.072f, 0.5f, 0},  {x, 0.12f, 0, 0.06f, 0.06f, 0.88f, 0},
                {x, 0.07f, -0.03f, 0.065f, 0.11f, 0.93f, 0}, {x, 0.0f, -0.03f, 0.065f, 0.11f, 0.99f, 0},
                {x, 0.0f, -0.03f, 0.01f, 0.01f, 1.0f, 0}},
               12, 0.5f, 0.5f, 1.0f, 1.0f);
    }

    // The dealing loop: two seconds, a keyframe every 100 ms. The right arm deals forward,
    // the left holds the deck, the body turns a little with each card and the head follows.
    mw::AnimationSpec anim;
    anim.name = "deal";
    anim.length = 2000;
    for (const mw::BoneSpec& bone : bones) {
        mw::BoneTrackSpec t;
        t.handle = bone.handle;
        // The track carries the bone's resting offset, so a key holds only the change: the hips'
        // bob below is 0.01 * c2, not 1.0 plus that.
        for (int k = 0; k < 3; ++k) t.translation[k] = bone.position[k];
        for (int i = 0; i < 20; ++i) {
            // Counting from i + 1 puts the last key at 2000 ms, the full length, with a phase of a
            // whole turn. Its pose equals that of phase 0, so the loop closes without a jump.
            const float phase = 2.0f * kPi * static_cast<float>(i + 1) / 20.0f;
            // s swings once per loop and c2 twice; both return to 0 at its end.
            const float s = std::sin(phase), c2 = std::sin(2.0f * phase);
            mw::KeySpec key;
            key.time = static_cast<uint32_t>((i + 1) * 100);
            float a[4], q[4];
            switch (bone.handle) {
                case 0:
                    key.translation[1] = 0.01f * c2;
                    break;
                case 1:
                    Turn(a, 8.0f * s, 0, 1, 0);
                    Turn(q, 2.5f * c2, 0, 0, 1);
                    Times(key.rotation, a, q);
                    break;
                case 2:
                    // The head is a child of the spine and turns against it: at 500 ms the spine
                    // is at +8 and the head at -10 degrees, which leaves the face only 2 degrees
                    // off the front.
                    Turn(a, -10.0f * s, 0, 1, 0);
                    Turn(q, 6.0f * c2, 1, 0, 0);
                    Times(key.rotation, a, q);
                    break;
                // Together with the forearm's 62 this averages 90 degrees, so the left forearm is
                // held about level while both swing by 4.
                case 3: Turn(key.rotation, 28.0f + 4.0f * s, 1, 0, 0); break;
                case 4: Turn(key.rotation, 62.0f + 4.0f * s, 1, 0, 0); break;
                case 5:
                    Turn(a, 35.0f + 25.0f * s, 1, 0, 0);
                    Turn(q, -8.0f - 6.0f * c2, 0, 0, 1);
                    Times(key.rotation, a, q);
                    break;
                // Swings between about 10 and 80 degrees. The 0.6 radians put it about 190 ms
                // ahead of the upper arm; the period is unchanged, so the loop still closes.
                case 6: Turn(key.rotation, 45.0f + 35.0f * std::sin(phase + 0.6f), 1, 0, 0); break;
                // The legs keep the key's default values and move only with the hips, but still
                // get a full track.
                default: break;
            }
            t.keys.push_back(key);
        }
        anim.tracks.push_back(t);
    }

    FigureFiles f;
    f.mesh = mw::BuildMesh(b.Mesh("dealer"));
    f.skeleton = mw::BuildSkeleton(bones);
    f.animation = mw::BuildAnimation(anim);
    f.texture = PaintDealerTexture();
    // The texture is passed as a copy, so the figure keeps the PNG both on its own and inside the
    // model.
    f.model = mw::BuildModel(TexturedMaterial(f.texture));
    f.vertexCount = static_cast<uint32_t>(b.vertices.size());
    f.boneCount = static_cast<uint32_t>(bones.size());
    f.length = anim.length;
    return f;
}

FigureFiles MakeSkinnedColumn(uint32_t rings, uint32_t sides, uint32_t bones) {
    // Both counts are divided by after subtracting 1, so a value of 1 would divide by zero. The
    // caller gets an empty FigureFiles instead.
    if (rings < 2 || bones < 2) return {};
    std::vector<mw::BoneSpec> skeleton;
    // The bones form a chain, each one step above its parent: 4 bones stand at 0, 0.5, 1.0 and
    // 1.5.
    const float height = 2.0f, step = height / static_cast<float>(bones);
    for (uint32_t i = 0; i < bones; ++i)
        skeleton.push_back(
            Bone(("b" + std::to_string(i)).c_str(), i, i == 0 ? -1 : static_cast<int32_t>(i - 1), 0, i == 0 ? 0 : step, 0));
    // Rings spread over the bones: ring r lies between bone k and k + 1 with a linear weight.
    Builder b;
    const uint32_t perSet = rings / (bones - 1);
    uint32_t ring = 0;
    for (uint32_t k = 0; k + 1 < bones; ++k) {
        // The last set takes what the division leaves over: 10 rings on 4 bones give sets of 3, 3
        // and 4.
        const uint32_t count = k + 2 == bones ? rings - ring : perSet;
        std::vector<Ring> part;
        // ring counts through the whole column and sets the height; r restarts with each set, and
        // so does the texture's v.
        for (uint32_t r = 0; r < count; ++r, ++ring) {
            const float y = height * static_cast<float>(ring) / static_cast<float>(rings - 1);
            const float local = (y - step * static_cast<float>(k)) / step;
            part.push_back({0, y, 0, 0.2f, 0.2f, static_cast<float>(r) / static_cast<float>(count), 1.0f - local});
        }
        // Here sides means vertices per ring. Tube adds one for the seam, so 1 is taken off and
        // the column has exactly rings * sides vertices.
        b.Tube(k, k + 1, part, static_cast<int>(sides) - 1, 0, 0, 1, 1);
    }
    mw::AnimationSpec anim;
    anim.length = 1000;
    for (const mw::BoneSpec& bone : skeleton) {
        mw::BoneTrackSpec t;
        t.handle = bone.handle;
        for (int k = 0; k < 3; ++k) t.translation[k] = bone.position[k];
        for (int i = 0; i < 10; ++i) {
            mw::KeySpec key;
            key.time = static_cast<uint32_t>((i + 1) * 100);
            // The phase starts from i, so the key at 100 ms is unturned. Each bone also inherits
            // its parents' turns, so the sway grows towards the top.
            Turn(key.rotation, 4.0f * std::sin(2.0f * kPi * static_cast<float>(i) / 10.0f), 0, 0, 1);
            t.keys.push_back(key);
        }
        anim.tracks.push_back(t);
    }
    FigureFiles f;
    f.mesh = mw::BuildMesh(b.Mesh("column"));
    f.skeleton = mw::BuildSkeleton(skeleton);
    f.animation = mw::BuildAnimation(anim);
    f.texture = PaintDealerTexture();
    f.model = mw::BuildModel(TexturedMaterial(f.texture));
    f.vertexCount = static_cast<uint32_t>(b.vertices.size());
    f.boneCount = bones;
    f.length = anim.length;
    return f;
}

bool WriteFigurePack(const FigureFiles& figure, const char* dir, const char* name, float scale) {
    using namespace qx::packwriter;
    // Copies the bytes into a piece, so the figure is left unchanged.
    auto piece = [](const std::vector<uint8_t>& bytes) {
        PieceSpec p;
        p.image.bare = true;
        p.image.data = bytes;
        p.width = p.height = 0;
        return p;
    };
    PackSpec pack;
    pack.name = name;
    pack.kind = 16;
    pack.priority = 1;
    pack.tableBase = 2000;
    BlockSpec block;
    // Look 60, part type 3: the reference's five bytes after the kind hold 60 x 256 + 3.
    const uint64_t look = 60ull * 256 + 3;
    block.ref[0] = 16;
    // Highest byte first: 60 * 256 + 3 = 0x3C03 gives 0, 0, 0, 0x3C, 0x03. The first shift is by
    // 32 bits, which is why look has 64.
    for (int i = 0; i < 5; ++i) block.ref[1 + i] = static_cast<uint8_t>(look >> (8 * (4 - i)));
    ClipSpec clip;
    clip.flag3D = 1;  // the clip is a 3D model: looks made of it are drawn as 3D figures
    // The one animation is stored under two codes. Pointers keep the table from copying the byte
    // vectors.
    const std::pair<uint32_t, const std::vector<uint8_t>*> frames[] = {
        {0x010000, &figure.mesh},      {0x020000, &figure.skeleton}, {0x030003, &figure.animation},
        {0x030009, &figure.animation}, {0x040000, &figure.model}};
    for (const auto& [code, bytes] : frames) {
        FrameSpec f;
        f.code = code;
        // Only the mesh frame carries the scale, as the float's bit pattern: 1.0 is stored as
        // 0x3F800000, where a plain assignment would store 1.
        if (code == 0x010000) std::memcpy(&f.u32, &scale, 4);
        f.pieces.push_back(piece(*bytes));
        clip.frames.push_back(f);
    }
    // push_back copies, so each level has to be complete before it goes into the next: frames,
    // clip, block, pack.
    block.clips.push_back(clip);
    pack.blocks.push_back(block);
    Description d;
    d.packs.push_back(pack);
    return WriteDescription(d, dir);
}

}  // namespace qx::figure
