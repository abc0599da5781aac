/*
 * Draws one particle group by setting device states directly and issuing indexed triangle lists.
 * DrawParticleSystem picks the path: mesh groups branch off first, and the rest get common states
 * before the distortion, ribbon or billboard drawing. Billboards share the device's vertex and
 * index buffers, whose fill positions live in cursors held by the device. The drawing paths it
 * runs end in Finish, which switches blending off and drops the sprite stage cache.
 */
#include "engine/effects/ParticleRenderer.h"

#include "engine/core/device/RenderDevice.h"
#include "engine/effects/MeshParticle.h"
#include "engine/effects/ParticleFill.h"
#include "engine/effects/ParticleMesh.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Root3D.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/effects/RibbonTrail.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/gfx/Device.h"

namespace quillon::ParticleRenderer {

namespace gfx = platform::gfx;
using RS = gfx::RenderState;
using TSS = gfx::TextureStageState;

namespace {
// These formats belong with the strides given to SetStreamSource, 24 bytes for billboards and
// ribbons and 36 for distortion. Format, stride and the code that fills the vertices must change
// together.
constexpr uint32_t kFvfBillboard = 0x142;
constexpr uint32_t kFvfDistortion = 0x302;
constexpr uint32_t kBorder = 4, kClamp = 3;

// The group's six bytes hold the colour operation and its two arguments, then the same three for
// alpha, and all go to stage 0.
void SetStageOps(gfx::IDevice& d, const ParticleGroup& g) {
    const TSS order[6] = {TSS::ColorOp, TSS::ColorArg1, TSS::ColorArg2, TSS::AlphaOp, TSS::AlphaArg1, TSS::AlphaArg2};
    for (int i = 0; i < 6; ++i) d.SetTextureStageState(0, order[i], g.stageOps[i]);
}

// The drawing above writes texture stage states straight to the device, so what the sprite stage
// cache remembers may no longer hold and has to be forgotten.
void Finish(RenderDevice& device, gfx::IDevice& d) {
    d.SetRenderState(RS::AlphaBlendEnable, 0);
    device.ForgetSpriteStageCache();
}
}  // namespace

// One non-zero override makes both overrides count, so a group that sets one factor must set the
// other as well. For an unknown blend mode the outputs stay untouched and false tells the caller
// to leave the device's factors alone.
bool BlendFactors(const ParticleGroup& g, uint32_t& source, uint32_t& destination) {
    if (g.srcBlendOverride != 0 || g.dstBlendOverride != 0) {
        source = g.srcBlendOverride;
        destination = g.dstBlendOverride;
        return true;
    }
    switch (g.blendMode) {
        case 0: source = 5; destination = 6; return true;
        case 1: source = 2; destination = 2; return true;
        case 2: source = 5; destination = 7; return true;
        default: return false;
    }
}

// The copy lives in a texture slot owned by the device and is reused from call to call, so the
// returned pointer is borrowed. Any failing step gives null.
gfx::ITexture* GrabBackBuffer(RenderDevice& device) {
    gfx::IDevice* d = device.GetDevice();
    if (!d) return nullptr;
    gfx::RefPtr<gfx::ISurface> back;
    if (gfx::Failed(d->GetBackBuffer(0, gfx::BackBufferType::Mono, back.put())) || !back) return nullptr;
    gfx::SurfaceDesc desc{};
    if (gfx::Failed(back->GetDesc(&desc))) return nullptr;
    gfx::RefPtr<gfx::ITexture>& grab = device.GrabTextureSlot();
    bool remake = !grab;
    // The kept texture is reused only while format and size match the back buffer. Going from
    // 800x600 to 1024x768, for example, forces a new one.
    if (grab) {
        gfx::SurfaceDesc have{};
        remake = gfx::Failed(grab->GetLevelDesc(0, &have)) || have.format != desc.format ||
                 have.width != desc.width || have.height != desc.height;
    }
    if (remake) {
        // The old texture is released before the new one is requested, so both are never held by
        // the slot. If creation fails the slot stays empty and the next call tries again.
        grab.reset();
        if (gfx::Failed(d->CreateTexture(desc.width, desc.height, 1, 0, desc.format, gfx::Pool::Default, grab.put())))
            return nullptr;
    }
    gfx::RefPtr<gfx::ISurface> level;
    if (gfx::Failed(grab->GetSurfaceLevel(0, level.put()))) return nullptr;
    if (gfx::Failed(d->CopyRects(back.get(), nullptr, 0, level.get(), nullptr))) return nullptr;
    return grab.get();
}

void DrawDistortion(RenderDevice& device, ParticleGroup& g) {
    gfx::IDevice* dp = device.GetDevice();
    if (!dp) return;
    gfx::IDevice& d = *dp;
    ParticleSystemManager* manager = ParticleSystemManager::Instance();
    const uint32_t shader = manager ? manager->distortionShader.load() : 0;
    // Without the shader the pass is never drawn (the group's render mode says so already).
    if (shader == 0) return;
    // Filling comes before any state is touched, so a group with no texture, no grabbed picture or
    // no geometry returns with the device states as they were.
    const ParticleFill::DistortionResult f = ParticleFill::FillDistortionVertices(
        device, g, device.GetDistortionVertexBuffer(), device.GetDistortionIndexBuffer());
    if (!f.texture || !f.grab || f.vertices == 0 || f.triangles == 0) return;
    d.SetRenderState(RS::AlphaBlendEnable, 1);
    d.SetRenderState(RS::SrcBlend, 5);
    d.SetRenderState(RS::DestBlend, 6);
    d.SetTextureStageState(0, TSS::ColorOp, 4);
    d.SetTextureStageState(0, TSS::ColorArg1, 2);
    d.SetTextureStageState(0, TSS::ColorArg2, 1);
    d.SetTextureStageState(0, TSS::AlphaOp, 4);
    d.SetTextureStageState(0, TSS::AlphaArg1, 2);
    d.SetTextureStageState(0, TSS::AlphaArg2, 1);
    d.SetTextureStageState(0, TSS::TexCoordIndex, 0);
    d.SetTextureStageState(0, TSS::TextureTransformFlags, 0);
    d.SetTexture(0, f.texture);
    d.SetTextureStageState(1, TSS::ColorOp, 1);
    d.SetTextureStageState(1, TSS::AlphaOp, 1);
    d.SetTextureStageState(1, TSS::AddressU, kClamp);
    d.SetTextureStageState(1, TSS::AddressV, kClamp);
    d.SetTextureStageState(1, TSS::TexCoordIndex, 0x20000);
    d.SetTextureStageState(1, TSS::TextureTransformFlags, 0x104);
    // The stage 1 texture matrix is the projection followed by the bias matrix, so the grabbed
    // picture is looked up by where a vertex falls on the screen and not by stored coordinates.
    gfx::Matrix projection{};
    d.GetTransform(gfx::TransformState::Projection, &projection);
    const gfx::Matrix toTexture = gfx::MatrixMultiply(projection, device.GetTextureBiasMatrix());
    d.SetTransform(gfx::TransformState::Texture1, &toTexture);
    d.SetTexture(1, f.grab);
    d.SetTextureStageState(2, TSS::ColorOp, 1);
    d.SetTextureStageState(2, TSS::AlphaOp, 1);
    d.SetTexture(2, nullptr);
    d.SetPixelShader(shader);
    uint32_t passes = 0;
    // The device is asked whether it can draw this stage setup. If it cannot, only the draw is
    // skipped and the clean-up below still runs.
    if (d.ValidateDevice(&passes) == gfx::kOk) {
        d.SetVertexShader(kFvfDistortion);
        d.SetIndices(device.GetDistortionIndexBuffer(), 0);
        d.SetStreamSource(0, device.GetDistortionVertexBuffer(), 36);
        d.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, f.vertices, 0, f.triangles);
    }
    // The second stage's texture and transform and the pixel shader would otherwise carry over
    // into whatever is drawn next.
    d.SetTexture(1, nullptr);
    d.SetTextureStageState(1, TSS::TexCoordIndex, 0);
    d.SetTextureStageState(1, TSS::TextureTransformFlags, 0);
    d.SetPixelShader(0);
}

// The matrix is used by the mesh path alone. A true bound flag means stage 0 already has its
// texture, so the billboard path leaves it in place. A null group or a lost device draws nothing.
void DrawParticleSystem(RenderDevice& device, ParticleGroup* g, const Matrix4* matrix, bool bound) {
    if (!g) return;
    gfx::IDevice* dp = device.GetDevice();
    if (!dp || device.IsLost()) return;
    gfx::IDevice& d = *dp;
    // Mesh groups leave before the states below because they set their own, with alpha test and
    // depth writing taken from the group.
    if (g->renderKind == 1) {
        DrawMeshParticles(device, *g, matrix);
        Finish(device, d);
        return;
    }
    d.SetRenderState(RS::AlphaBlendEnable, g->alphaBlendingOff == 1 ? 0 : 1);
    d.SetRenderState(RS::ZEnable, 1);
    // Depth is tested but not written: solid geometry can hide these particles, but they do not
    // cut holes in one another.
    d.SetRenderState(RS::ZWriteEnable, 0);
    d.SetRenderState(RS::Lighting, 0);
    d.SetRenderState(RS::ZFunc, 4);
    d.SetRenderState(RS::AlphaFunc, 8);
    d.SetRenderState(RS::AlphaRef, 128);
    d.SetRenderState(RS::AlphaTestEnable, 0);
    d.SetRenderState(RS::NormalizeNormals, 1);
    d.SetRenderState(RS::DitherEnable, 1);
    d.SetRenderState(RS::SpecularEnable, 0);
    d.SetRenderState(RS::ClipPlaneEnable, 0);
    d.SetRenderState(RS::TextureFactor, 0);
    uint32_t src = 0, dst = 0;
    if (BlendFactors(*g, src, dst)) {
        d.SetRenderState(RS::SrcBlend, src);
        d.SetRenderState(RS::DestBlend, dst);
    }
    SetStageOps(d, *g);
    // Mode 2 ends with the states prepared and nothing drawn, and it skips Finish, so blending
    // stays as set above.
    if (g->renderMode == 2) return;
    // Any other non-zero mode is the distortion pass, which replaces the blend factors and stage 0
    // operations just set.
    if (g->renderMode != 0) {
        DrawDistortion(device, *g);
        Finish(device, d);
        return;
    }
    d.SetTextureStageState(0, TSS::AddressU, kBorder);
    d.SetTextureStageState(0, TSS::AddressV, kBorder);
    d.SetTextureStageState(0, TSS::AddressW, kBorder);
    if (g->ribbonTrail) {
        DrawRibbonTrail(device, *g);
        Finish(device, d);
        return;
    }
    gfx::IVertexBuffer* vb = device.GetParticleVertexBuffer();
    gfx::IIndexBuffer* ib = device.GetParticleIndexBuffer();
    if (vb && ib) {
        // The fill is told how much room is left: with the cursor at 400 in a batch of 1000
        // vertices it gets 600. The cursors must not pass the batch sizes, or these unsigned
        // differences wrap.
        uint32_t& vc = device.ParticleVertexCursor();
        uint32_t& ic = device.ParticleIndexCursor();
        const ParticleFill::BillboardResult f = ParticleFill::FillBillboardVertices(
            *g, vb, ib, RenderDevice::kBatchVertices - vc, RenderDevice::kBatchIndices - ic, vc, ic);
        if (!bound) d.SetTexture(0, g->texture);
        if (f.triangles > 0) {
            d.SetVertexShader(kFvfBillboard);
            d.SetIndices(ib, f.baseVertex);
            d.SetStreamSource(0, vb, 24);
            // The base vertex was already given to SetIndices, so the lowest index here is 0. A
            // quad has four vertices and two triangles, so 10 quads give 20 triangles and 40
            // vertices.
            d.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 2 * f.triangles, f.startIndex, f.triangles);
            d.SetRenderState(RS::AlphaBlendEnable, 0);
        }
    }
    Finish(device, d);
}

void DrawRibbonTrail(RenderDevice& device, ParticleGroup& g) {
    gfx::IDevice* d = device.GetDevice();
    RibbonTrail* trail = g.ribbonTrail.get();
    if (!d || !trail) return;
    // Both fills must run before the buffers are fetched, so that the counts used for the draw
    // belong to this frame's trail.
    trail->FillIndexBuffer();
    trail->FillVertexBuffer(g.cameraPosition, g.origin);
    RibbonTrail::Buffers b = trail->GetBuffers();
    if (!b.vertices || !b.indices || b.indexCount == 0) return;
    d->SetTexture(0, g.texture);
    d->SetVertexShader(kFvfBillboard);
    d->SetIndices(b.indices, 0);
    d->SetStreamSource(0, b.vertices, 24);
    d->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, b.vertexCount, 0, b.indexCount / 3);
}

}  // namespace quillon::ParticleRenderer

namespace quillon::ParticleRenderer {

namespace {
// The group's mesh, with every live particle given the group's placement; null without one.
const ParticleMesh* PrepareMeshParticles(ParticleGroup& g) {
    // The sign test comes before the cast because a meshId of -1, the default for no mesh, would
    // turn into 65535.
    const ParticleMesh* mesh = g.system && g.meshId >= 0 ? g.system->FindMesh(static_cast<uint16_t>(g.meshId)) : nullptr;
    // The cast relies on mesh groups holding MeshParticle objects only. Placement is rewritten at
    // every draw, so changes to the group's origin, orientation or scale reach particles that are
    // already alive.
    for (Particle* base : g.liveParticles) {
        auto* p = static_cast<MeshParticle*>(base);
        p->modelPosition = p->position + g.origin;
        p->meshOrientation = g.meshOrientation;
        p->meshScale = g.meshScale;
    }
    return mesh;
}

gfx::Matrix ToDevice(const Matrix4& m) {
    const Matrix4 t = m.ToD3DMatrix();
    gfx::Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = t[i][j];
    return r;
}
}  // namespace

// The two mesh forms loop in opposite order. The model form goes particle by particle because
// controllers and passes are handled per particle, while the plain form goes sub-mesh by sub-mesh
// so that material and addressing are set once for all particles.
void DrawMeshParticles(RenderDevice& device, ParticleGroup& g, const Matrix4* matrix) {
    gfx::IDevice* dp = device.GetDevice();
    if (!dp) return;
    gfx::IDevice& d = *dp;
    const ParticleMesh* mesh = PrepareMeshParticles(g);
    const size_t count = g.liveParticles.size();
    // The count is tested first, so a group without live particles does not cause device buffers
    // to be made.
    if (count > 0 && mesh && mesh->PrepareDeviceObjects(&d)) {
        d.SetRenderState(RS::CullMode, 1);
        d.SetRenderState(RS::Lighting, 0);
        d.SetRenderState(RS::FillMode, 3);
        d.SetRenderState(RS::ZFunc, 4);
        d.SetRenderState(RS::NormalizeNormals, 1);
        d.SetRenderState(RS::DitherEnable, 1);
        d.SetRenderState(RS::SpecularEnable, 0);
        d.SetRenderState(RS::ClipPlaneEnable, 0);
        d.SetRenderState(RS::AlphaBlendEnable, g.alphaBlendingOff == 1 ? 0 : 1);
        d.SetRenderState(RS::AlphaTestEnable, g.alphaTestEnable);
        d.SetRenderState(RS::AlphaFunc, g.alphaCompare);
        d.SetRenderState(RS::AlphaRef, g.alphaReference);
        d.SetRenderState(RS::ZEnable, 1);
        d.SetRenderState(RS::ZWriteEnable, g.zWriteEnable);
        uint32_t src = 0, dst = 0;
        if (BlendFactors(g, src, dst)) {
            d.SetRenderState(RS::SrcBlend, src);
            d.SetRenderState(RS::DestBlend, dst);
        }
        SetStageOps(d, g);
        d.SetTextureStageState(0, TSS::MinFilter, 2);
        d.SetTextureStageState(0, TSS::MipFilter, 2);
        d.SetTextureStageState(0, TSS::MagFilter, 2);
        d.SetVertexShader(mesh->vertexFormat);
        d.SetIndices(mesh->IndexBuffer(), 0);
        // The stride is derived from the format stored in the mesh file, so meshes with different
        // vertex layouts share this path.
        d.SetStreamSource(0, mesh->VertexBuffer(), gfx::FvfVertexSize(mesh->vertexFormat));
        // A caller's matrix multiplies the particle's own matrix from the left, and the conversion
        // to the device layout comes last.
        auto world = [&](MeshParticle* p) {
            const Matrix4 m = matrix ? *matrix * p->GetWorldMatrix() : p->GetWorldMatrix();
            const gfx::Matrix dm = ToDevice(m);
            d.SetTransform(gfx::TransformState::World, &dm);
        };
        // The end index is exclusive: a range from 30 to 90 draws 20 triangles. An empty or
        // reversed range is skipped, which also keeps the unsigned difference from wrapping. vsum
        // is the lowest vertex the sub-mesh uses.
        auto draw = [&](const ParticleSubMesh& s, uint32_t vsum) {
            uint32_t passes = 0;
            if (d.ValidateDevice(&passes) != gfx::kOk || s.endIndex <= s.startIndex) return;
            d.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, vsum, s.vertexCount, s.startIndex,
                                   (s.endIndex - s.startIndex) / 3);
        };
        if (mesh->model) {
            RenderSystem* rs = Root3D::Instance() ? Root3D::Instance()->GetRenderSystem() : nullptr;
            for (Particle* base : g.liveParticles) {
                auto* p = static_cast<MeshParticle*>(base);
                // All particles share the same mesh vertices, so the particle's colour has to
                // travel in the texture factor.
                d.SetRenderState(RS::TextureFactor, PackParticleColour(p->colour));
                // Controllers step once per particle, not per sub-mesh, and before any pass is
                // applied for it.
                p->UpdateControllers(1.0f);
                uint32_t vsum = 0;
                for (uint32_t k = 0; k < mesh->subMeshCount; ++k) {
                    // Sub-meshes are looked up by the ids 0 to count - 1. A missing id is skipped
                    // and adds nothing to the vertex sum.
                    const ParticleSubMesh* s = mesh->FindSubMesh(k);
                    if (!s) continue;
                    // The material is shared by all particles of the mesh, so its first pass is
                    // applied again before each draw. Without a render system or a pass the draw
                    // uses the stage states already set.
                    Material* m = s->modelMaterial;
                    if (rs && m && !m->GetTechniques().empty() && !m->GetTechniques().front()->GetPasses().empty())
                        rs->ApplyPass(*m->GetTechniques().front()->GetPasses().front(), nullptr, nullptr, nullptr);
                    world(p);
                    draw(*s, vsum);
                    vsum += s->vertexCount;
                }
            }
        } else {
            uint32_t vsum = 0;
            const bool scroll = g.frameMode >= 6 && g.frameMode <= 9;
            for (uint32_t k = 0; k < mesh->subMeshCount; ++k) {
                const ParticleSubMesh* s = mesh->FindSubMesh(k);
                if (!s) continue;
                // Scrolling pushes texture coordinates outside 0 to 1, where border addressing
                // would show the border colour, so those frame modes use another address mode.
                const uint32_t address = scroll ? 1 : kBorder;
                d.SetTextureStageState(0, TSS::AddressU, address);
                d.SetTextureStageState(0, TSS::AddressV, address);
                d.SetTextureStageState(0, TSS::AddressW, address);
                d.SetMaterial(&s->material);
                if (s->specularOn) {
                    d.SetRenderState(RS::SpecularEnable, 1);
                    d.SetRenderState(RS::SpecularMaterialSource, 0);
                } else {
                    d.SetRenderState(RS::SpecularEnable, 0);
                }
                for (Particle* base : g.liveParticles) {
                    auto* p = static_cast<MeshParticle*>(base);
                    if (scroll) {
                        d.SetTextureStageState(0, TSS::TextureTransformFlags, 3);
                        // The offset is written to rows 3 and 2 because Direct3D puts the 1 of a
                        // two-component coordinate in third place, which makes row 2 do the
                        // shifting. An offset of (0.25, 0.5) moves u by 0.25 and v by -0.5.
                        gfx::Matrix t = gfx::Matrix::Identity();
                        t.m[3][0] = p->textureOffset[0];
                        t.m[3][1] = -p->textureOffset[1];
                        t.m[3][2] = p->textureOffset[2];
                        t.m[2][0] = p->textureOffset[0];
                        t.m[2][1] = -p->textureOffset[1];
                        d.SetTransform(gfx::TransformState::Texture0, &t);
                    }
                    // A sub-mesh without an image gets null here, which also clears the texture
                    // left by the one before.
                    d.SetTexture(0, mesh->SubMeshTexture(s->id));
                    d.SetRenderState(RS::TextureFactor, PackParticleColour(p->colour));
                    world(p);
                    draw(*s, vsum);
                }
                // The sum grows only after all particles have drawn this sub-mesh, so each of them
                // uses the same start. After sub-meshes of 100 and 50 vertices the third starts at
                // 150.
                vsum += s->vertexCount;
                d.SetTextureStageState(0, TSS::TextureTransformFlags, 0);
            }
        }
    }
    // This reset runs even when nothing was drawn. It turns off the alpha test and texture
    // transform and unbinds the mesh's buffers, so later drawing does not inherit them.
    d.SetRenderState(RS::AlphaTestEnable, 0);
    d.SetRenderState(RS::AlphaFunc, 8);
    d.SetTextureStageState(0, TSS::TextureTransformFlags, 0);
    d.SetIndices(nullptr, 0);
    d.SetStreamSource(0, nullptr, 0);
}

}  // namespace quillon::ParticleRenderer
