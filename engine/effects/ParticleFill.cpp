/*
 * Turns a group's live particles into device vertices and 16-bit indices, once for plain
 * billboards and once for distortion quads. Both fills cap the particle count, lock the two
 * buffers, place every vertex through one Placement built per fill, and write four vertices and
 * six indices a quad. Billboards go in at cursors the caller keeps between fills, while distortion
 * quads start from zero each time. A group with the facing flag set also has its facing fields
 * rewritten during a fill, so filling is not free of side effects on the group.
 */
#include "engine/effects/ParticleFill.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstring>

#include "engine/core/device/RenderDevice.h"
#include "engine/effects/BillboardParticle.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleSystemManager.h"
#include "platform/gfx/Device.h"

namespace quillon::ParticleFill {

namespace gfx = platform::gfx;

namespace {

// 36 bytes, vertex format 0x302: position, particle texture u v, two generated coordinates, and
// the particle's alpha twice.
struct DistortionVertex {
    float x, y, z;
    float u, v;
    // The distortion fill writes zeros here.
    float s1, t1;
    float a0, a1;
};
// The distortion fill locks 144 bytes a quad, four of these, so a change of size must change that
// figure as well.
static_assert(sizeof(DistortionVertex) == 36, "distortion vertex is 36 bytes");
// At 0x10000 vertices the highest index is 65535, the last that fits uint16_t.
static_assert(RenderDevice::kBatchVertices <= 0x10000, "billboard indices are 16-bit");

// Gives a node matrix for transform modes 0 and 1 only, whereas GroupWorldMatrix gives it for each
// mode but 3. The pointer leads into the system's node, so it is good only while that matrix
// exists.
const Matrix4* NodeMatrix(const ParticleGroup& g) {
    const ParticleSystem* s = g.system;
    if (!s || !s->attachedNode) return nullptr;
    return (g.transformMode == 0 || g.transformMode == 1) ? s->attachedNode : nullptr;
}

// Writes two triangles a quad that share the edge between corners 1 and 3; `out` is the particle's
// own first index. Particle 3 with 2 quads has its second quad at b = 24 + 4 = 28, giving 28, 29,
// 31 and 30, 31, 29. Indices count from the fill's first vertex, not from the buffer's start.
void WriteIndices(uint16_t* out, uint32_t particle, uint32_t quads) {
    for (uint32_t j = 0; j < quads; ++j) {
        const uint32_t b = 4 * quads * particle + 4 * j;
        const uint16_t idx[6] = {static_cast<uint16_t>(b), static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3),
                                 static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3),
                                 static_cast<uint16_t>(b + 1)};
        std::memcpy(out + 6 * j, idx, sizeof(idx));
    }
}

}  // namespace

// A group without a system is scaled down like one of low priority.
uint32_t DrawCount(const ParticleGroup& g) {
    uint32_t n = static_cast<uint32_t>(g.liveParticles.size());
    if (!g.system || g.system->priority < 100) n = ParticleSystemManager::ScaleDrawCount(n);
    return n;
}

Matrix4 GroupWorldMatrix(const ParticleGroup& g) {
    const ParticleSystem* s = g.system;
    if (!s || !s->attachedNode || g.transformMode == 3) return Matrix4::IDENTITY;
    return *s->attachedNode;
}

// Rebuilds the quad as a rectangle around its old centre with its old width and height, on axes
// chosen by the facing mode. It reads corners that are already placed, so mesh and node scale are
// part of the size. For a mode outside 4 to 8 it returns before it touches the quad or the group.
void FaceQuad(ParticleGroup& g, const BillboardParticle& p, float* q) {
    const Vector3 p0(q[0], q[1], q[2]), p1(q[3], q[4], q[5]), p2(q[6], q[7], q[8]);
    const Vector3 c = (p0 + p2) * 0.5f;
    Vector3 t = g.viewDirection;
    // Modes 4 to 6 look along the line from the camera to this quad's own centre, so quads of one
    // group can turn differently.
    if (g.facingMode >= 4 && g.facingMode <= 6) t = (c - g.cameraPosition).NormalisedCopy();
    const Vector3 yCam = g.cameraOrientation.Rotate(Vector3(0, 1, 0));
    Vector3 x, y;
    switch (g.facingMode) {
        case 4:
            x = t.CrossProduct(yCam).NormalisedCopy();
            y = x.CrossProduct(t).NormalisedCopy();
            break;
        case 5:
            y = g.direction;
            x = t.CrossProduct(y).NormalisedCopy();
            break;
        case 6:
            y = p.velocity.NormalisedCopy();
            x = t.CrossProduct(y).NormalisedCopy();
            break;
        case 7:
            x = g.upVector.CrossProduct(g.direction);
            y = g.direction.CrossProduct(x);
            break;
        case 8:
            x = g.upVector.CrossProduct(p.velocity).NormalisedCopy();
            y = p.velocity.CrossProduct(x).NormalisedCopy();
            break;
        default: return;
    }
    // Both sizes come from the copies p0 to p2, taken before `q` is overwritten. With w = 2 and h
    // = 4 the corners lie 1 along x and 2 along y from the centre.
    const float w = (p1 - p0).Length(), h = (p2 - p1).Length();
    const Vector3 hx = x * (w * 0.5f), hy = y * (h * 0.5f);
    const Vector3 out[4] = {c - hx + hy, c + hx + hy, c + hx - hy, c - hx - hy};
    for (int i = 0; i < 4; ++i) {
        q[3 * i] = out[i].x;
        q[3 * i + 1] = out[i].y;
        q[3 * i + 2] = out[i].z;
    }
    // Each call overwrites these, so after a fill they describe the last quad that was faced.
    g.facingCentre = c;
    g.facingAxisX = x;
    g.facingAxisY = y;
    g.facingWidth = w;
    g.facingHeight = h;
}

Placement::Placement(const ParticleGroup& g) : node(NodeMatrix(g)) {
    // The translation is zero because the origin is added separately after the turn, and only for
    // a group that is not in world space.
    turn.MakeTransform(Vector3::ZERO, g.meshScale, g.meshOrientation);
}

namespace {

// Matrix4 times a point (its arithmetic, in its order) on four points at once.
inline void Transform4(const Matrix4& m, __m128& x, __m128& y, __m128& z) {
    // The rows are collected here first: storing the new x at once would feed it into the sums for
    // y and z.
    __m128 out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m.m[r][0]), x), _mm_mul_ps(_mm_set1_ps(m.m[r][1]), y)),
                                       _mm_mul_ps(_mm_set1_ps(m.m[r][2]), z)),
                            _mm_set1_ps(m.m[r][3]));
    x = out[0];
    y = out[1];
    z = out[2];
}

// The placed positions of four of a particle's vertices from `first` (PlaceVertices' arithmetic).
inline void PlaceFour(const ParticleGroup& g, const Placement& place, const BillboardParticle& p, int first,
                      __m128* x, __m128* y, __m128* z) {
    const BillboardVertex* v = p.vertices + first;
    *x = _mm_setr_ps(v[0].x, v[1].x, v[2].x, v[3].x);
    *y = _mm_setr_ps(v[0].y, v[1].y, v[2].y, v[3].y);
    *z = _mm_setr_ps(v[0].z, v[1].z, v[2].z, v[3].z);
    Transform4(place.turn, *x, *y, *z);
    // World-space vertices skip both the origin and the node. For the others the origin comes
    // first, so the node matrix turns and scales it too. The drop follows after either branch and
    // therefore runs along the final y axis.
    if (!g.worldSpace) {
        *x = _mm_add_ps(*x, _mm_set1_ps(g.origin.x));
        *y = _mm_add_ps(*y, _mm_set1_ps(g.origin.y));
        *z = _mm_add_ps(*z, _mm_set1_ps(g.origin.z));
        if (place.node) Transform4(*place.node, *x, *y, *z);
    }
    *y = _mm_sub_ps(*y, _mm_set1_ps(p.dropDistance));
}

// PlaceFour's arithmetic on one vertex whose x, y, z lie in the low lanes of a register: the
// matrix columns (m[0][j], m[1][j], m[2][j], 0), then the origin and the drop.
constexpr uint32_t kFetchAhead = 8;  // particles

// Does one vertex per register where PlaceFour does four. Float sums depend on their order, so
// both must add in the same order for a particle to land on the same spot by either path.
struct VertexPlacer {
    __m128 turn[4], node[4];
    __m128 origin;
    bool shifted = false, noded = false;

    VertexPlacer(const ParticleGroup& g, const Placement& place) {
        Columns(place.turn, turn);
        shifted = !g.worldSpace;
        origin = _mm_setr_ps(g.origin.x, g.origin.y, g.origin.z, 0.0f);
        noded = shifted && place.node;
        // The node columns stay unset when there is no node to apply; Place reads them only behind
        // `noded`.
        if (noded) Columns(*place.node, node);
    }
    static void Columns(const Matrix4& m, __m128* out) {
        for (int j = 0; j < 4; ++j) out[j] = _mm_setr_ps(m.m[0][j], m.m[1][j], m.m[2][j], 0.0f);
    }
    // ((m0 * x + m1 * y) + m2 * z) + m3 in each of the three lanes: Transform4's order.
    static __m128 Transform(const __m128* c, __m128 p) {
        // Each shuffle copies one lane into all four: 0x00 the x, 0x55 the y, 0xAA the z.
        const __m128 x = _mm_shuffle_ps(p, p, 0x00), y = _mm_shuffle_ps(p, p, 0x55), z = _mm_shuffle_ps(p, p, 0xAA);
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(c[0], x), _mm_mul_ps(c[1], y)), _mm_mul_ps(c[2], z)), c[3]);
    }
    // The placed x, y, z of `p` (its fourth lane is left undefined).
    __m128 Place(__m128 p, __m128 drop) const {
        p = Transform(turn, p);
        if (shifted) {
            p = _mm_add_ps(p, origin);
            if (noded) p = Transform(node, p);
        }
        return _mm_sub_ps(p, drop);
    }
};

}  // namespace

// Needs room for 12 floats a quad in `out`. The fills pass 24 floats, which is enough for two
// quads and no more.
void PlaceVertices(const ParticleGroup& g, const Placement& place, const BillboardParticle& p, float* out) {
    const int n = p.quadCount * 4;
    for (int i = 0; i < n; i += 4) {
        __m128 x, y, z;
        PlaceFour(g, place, p, i, &x, &y, &z);
        // _mm_store_ps demands 16-byte alignment. The loop below turns the three lane arrays back
        // into x, y, z triples.
        alignas(16) float px[4], py[4], pz[4];
        _mm_store_ps(px, x);
        _mm_store_ps(py, y);
        _mm_store_ps(pz, z);
        for (int k = 0; k < 4; ++k) {
            out[3 * (i + k)] = px[k];
            out[3 * (i + k) + 1] = py[k];
            out[3 * (i + k) + 2] = pz[k];
        }
    }
    // Facing comes last because it measures the placed corners, and it changes the first quad
    // only. The cast is needed since FaceQuad records its result in the group.
    if (g.facingFlag) FaceQuad(const_cast<ParticleGroup&>(g), p, out);
}

// Returns a null texture and no triangles for render kind 1, a missing buffer or a failed lock.
// Otherwise baseVertex and startIndex tell where this fill lies in the two buffers.
BillboardResult FillBillboardVertices(ParticleGroup& g, gfx::IVertexBuffer* vb, gfx::IIndexBuffer* ib, uint32_t sv,
                                      uint32_t si, uint32_t& vertexCursor, uint32_t& indexCursor) {
    BillboardResult r;
    if (g.renderKind == 1 || !vb || !ib) return r;
    const uint32_t q = g.quadsPerParticle > 1 ? 2 : 1;
    // A group bigger than a whole buffer draws the particles that fit (never past the buffers).
    const uint32_t n =
        std::min({DrawCount(g), RenderDevice::kBatchVertices / (4 * q), RenderDevice::kBatchIndices / (6 * q)});
    // 100 particles of 2 quads take 800 vertices and 1200 indices, and give 400 triangles.
    const uint32_t V = 4 * q * n, I = 6 * q * n;
    // An empty group still reports its texture, which sets it apart from a failed fill.
    if (n == 0) {
        r.texture = g.texture;
        return r;
    }
    void* vdata = nullptr;
    void* idata = nullptr;
    if (V <= sv) {
        // NoOverwrite promises the device that earlier vertices stay untouched, so only the range
        // behind the cursor may be written. A vertex takes 24 bytes.
        if (gfx::Failed(vb->Lock(vertexCursor * 24, V * 24, &vdata, gfx::LockFlags::NoOverwrite))) return r;
        r.baseVertex = vertexCursor;
        vertexCursor += V;
    } else {
        // Discard drops the old contents, so the cursor restarts: with V = 800 and only 500 left,
        // baseVertex is 0 and the cursor becomes 800.
        if (gfx::Failed(vb->Lock(0, V * 24, &vdata, gfx::LockFlags::Discard))) return r;
        r.baseVertex = 0;
        vertexCursor = V;
    }
    // The index buffer appends or starts over independently of the vertex buffer. That works
    // because the indices are relative to baseVertex.
    if (I <= si) {
        if (gfx::Failed(ib->Lock(indexCursor * 2, I * 2, &idata, gfx::LockFlags::NoOverwrite))) {
            // The vertex buffer is already locked here and has to be released before leaving.
            vb->Unlock();
            return r;
        }
        r.startIndex = indexCursor;
        indexCursor += I;
    } else {
        if (gfx::Failed(ib->Lock(0, I * 2, &idata, gfx::LockFlags::Discard))) {
            vb->Unlock();
            return r;
        }
        r.startIndex = 0;
        indexCursor = I;
    }
    auto* verts = static_cast<BillboardVertex*>(vdata);
    auto* idx = static_cast<uint16_t*>(idata);
    const Placement place(g);
    const VertexPlacer placer(g, place);
    // Selects the three placed coordinates and leaves the fourth lane to the source vertex.
    const __m128 keepPosition = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    float pos[24];
    for (uint32_t k = 0; k < n; ++k) {
        const auto* p = static_cast<const BillboardParticle*>(g.liveParticles[k]);
        // Facing groups can't take this path, since FaceQuad needs all four placed corners at
        // once.
        if (q == 1 && p->quadCount == 1 && !g.facingFlag) {
            // One quad facing as built (the common spot): each vertex placed and written
            // straight, its colour, u and v as they are. The particles lie apart in memory:
            // those a few ahead are fetched meanwhile, and the vertices they will fill.
            if (k + kFetchAhead < n) {
                const auto* ahead = static_cast<const BillboardParticle*>(g.liveParticles[k + kFetchAhead]);
                __builtin_prefetch(&ahead->vertices[0]);
                __builtin_prefetch(&ahead->vertices[3]);
                __builtin_prefetch(verts + 4 * (k + kFetchAhead), 1);
                __builtin_prefetch(verts + 4 * (k + kFetchAhead) + 3, 1);
            }
            const __m128 drop = _mm_setr_ps(0.0f, p->dropDistance, 0.0f, 0.0f);
            BillboardVertex* out = verts + 4 * k;
            for (int i = 0; i < 4; ++i) {
                const BillboardVertex& from = p->vertices[i];
                // Relies on the colour lying directly behind z in BillboardVertex.
                const __m128 v = _mm_loadu_ps(&from.x);  // x, y, z and the colour's bits
                const __m128 placed = placer.Place(v, drop);
                // The arithmetic has spoilt the fourth lane, so the colour is merged back bit for
                // bit from the loaded vertex.
                _mm_storeu_ps(&out[i].x, _mm_or_ps(_mm_and_ps(keepPosition, placed), _mm_andnot_ps(keepPosition, v)));
                std::memcpy(&out[i].u, &from.u, 2 * sizeof(float));
            }
            // (0, 1, 3) and (2, 3, 1) from vertex 4k: two stores (the vertices stay below 2^16).
            const uint64_t b = 4 * uint64_t(k);
            // Adds b to four 16-bit lanes at once, lowest lane first in memory. For k = 1, b is 4
            // and the lanes read 4, 5, 7, 6; the second store adds 7, 5, the same six indices that
            // WriteIndices gives. No lane carries into the next while b + 3 stays below 2^16.
            const uint64_t first = b * 0x0001000100010001ull + 0x0002000300010000ull;
            const uint32_t second = uint32_t(b * 0x00010001u + 0x00010003u);
            std::memcpy(idx + 6 * k, &first, sizeof first);
            std::memcpy(idx + 6 * k + 4, &second, sizeof second);
            continue;
        }
        PlaceVertices(g, place, *p, pos);
        for (uint32_t i = 0; i < 4 * q; ++i) {
            // Copies the whole vertex so that colour, u and v survive, then replaces only the
            // position.
            BillboardVertex v = p->vertices[i];
            v.x = pos[3 * i];
            v.y = pos[3 * i + 1];
            v.z = pos[3 * i + 2];
            verts[4 * q * k + i] = v;
        }
        WriteIndices(idx + 6 * q * k, k, q);
    }
    vb->Unlock();
    ib->Unlock();
    r.triangles = 2 * q * n;
    r.texture = g.texture;
    return r;
}

// One quad a particle allows 250 particles by every limit; two quads allow 1000 / 8 = 125 and 1500
// / 12 = 125, so 300 live particles come down to 125.
uint32_t DistortionDrawCount(uint32_t live, uint32_t quads) {
    const uint32_t q = quads > 1 ? 2 : 1;
    uint32_t n = std::min(live, kDistortionMaxParticles);
    // Never more than the distortion buffers hold.
    n = std::min(n, kDistortionVertices / (4 * q));
    n = std::min(n, kDistortionIndices / (6 * q));
    return n;
}

DistortionResult FillDistortionVertices(RenderDevice& device, ParticleGroup& g, gfx::IVertexBuffer* vb,
                                        gfx::IIndexBuffer* ib) {
    DistortionResult r;
    if (g.renderKind != 0 || g.renderMode != 1 || !vb || !ib) return r;
    // The grab is fetched before any lock, so a failure here leaves no buffer to release.
    gfx::ITexture* grab = ParticleRenderer::GrabBackBuffer(device);
    if (!grab) return r;
    const uint32_t q = g.quadsPerParticle > 1 ? 2 : 1;
    const uint32_t n = DistortionDrawCount(DrawCount(g), q);
    if (n == 0) return r;
    void* vdata = nullptr;
    void* idata = nullptr;
    // 144 bytes are four 36-byte vertices, and the 12 below are six 2-byte indices.
    if (gfx::Failed(vb->Lock(0, 144 * q * n, &vdata, gfx::LockFlags::Discard))) return r;
    if (gfx::Failed(ib->Lock(0, 12 * q * n, &idata, gfx::LockFlags::Discard))) {
        vb->Unlock();
        return r;
    }
    auto* verts = static_cast<DistortionVertex*>(vdata);
    auto* idx = static_cast<uint16_t*>(idata);
    const Placement place(g);
    float pos[24];
    for (uint32_t k = 0; k < n; ++k) {
        const auto* p = static_cast<const BillboardParticle*>(g.liveParticles[k]);
        PlaceVertices(g, place, *p, pos);
        for (uint32_t i = 0; i < 4 * q; ++i) {
            const BillboardVertex& b = p->vertices[i];
            // The alpha is the colour's top byte scaled to 0 to 1: 0x80 gives 128 / 255, about
            // 0.5.
            const float a = static_cast<float>(b.colour >> 24) / 255.0f;
            verts[4 * q * k + i] = DistortionVertex{pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], b.u, b.v, 0, 0, a, a};
        }
        WriteIndices(idx + 6 * q * k, k, q);
    }
    vb->Unlock();
    ib->Unlock();
    // Filled in only after both buffers are written, so each early return hands back an empty
    // result.
    r.texture = g.texture;
    r.grab = grab;
    r.vertices = 4 * q * n;
    r.triangles = 2 * q * n;
    return r;
}

}  // namespace quillon::ParticleFill
