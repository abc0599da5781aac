// The texture animations of a model-form particle mesh, one set per particle: texture frame
// sequences and UV scroll/rotate animations. Each animator drives the first texture unit of one
// of the model's materials; the units are shared by every particle of the mesh, so a particle's
// controllers run right before it is drawn and write their own state into the units.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quillon {

class Material;
class MeshParticle;
class ParticleMesh;
class TextureUnit;
struct ParticleMeshModel;

// The unit a model material animates: its first technique's first pass's first texture unit,
// or null when the material lacks one of them.
TextureUnit* FirstTextureUnit(const Material* material);

class MeshController {
public:
    explicit MeshController(const ParticleMesh* mesh) : mesh_(mesh) {}
    virtual ~MeshController() = default;
    MeshController(const MeshController&) = delete;
    MeshController& operator=(const MeshController&) = delete;

    // `now` is the engine's millisecond clock, `factor` scales the time passed since the last run.
    virtual void Update(uint32_t now, float factor) = 0;
    const ParticleMesh* GetMesh() const { return mesh_; }

private:
    const ParticleMesh* mesh_;
};

// Steps a unit's texture frames: modes 1 and 4 loop (4 starts on a random frame), 2 shows a
// random frame, 3 plays once and holds the last frame.
class TextureSequenceAnimator : public MeshController {
public:
    TextureSequenceAnimator(const ParticleMesh* mesh, TextureUnit* unit);
    void Update(uint32_t now, float factor) override;

    TextureUnit* unit = nullptr;
    uint32_t frameCount = 0;
    int32_t mode = 0;
    uint32_t currentFrame = 0;
    bool started = false;
    uint32_t lastTime = 0;     // ms of the engine clock
    double accumulated = 0.0;  // seconds since the first run, scaled

private:
    void Advance(double dt, double f);
    void Show();
};

// Scrolls a unit's texture (kind 1 both ways, 2 along u, 3 along v) or turns it (kind 4) at a
// speed drawn from the unit's speed range.
class UVAnimator : public MeshController {
public:
    UVAnimator(const ParticleMesh* mesh, TextureUnit* unit);
    void Update(uint32_t now, float factor) override;

    TextureUnit* unit = nullptr;
    uint32_t kind = 0;
    float speed = 1.0f;
    float u = 0.0f, v = 0.0f;
    float rotation = 0.0f;
    bool started = false;
    uint32_t lastTime = 0;

private:
    void Show();
};

// A list of animators run in order; it owns them.
class MeshControllerSet : public MeshController {
public:
    using MeshController::MeshController;
    void Update(uint32_t now, float factor) override;
    std::vector<std::unique_ptr<MeshController>> animators;
};

// One animator for each material id from 1 to the size of the model's material map that the map
// holds (with a texture unit).
class TextureSequenceSet : public MeshControllerSet {
public:
    TextureSequenceSet(const ParticleMesh* mesh, const ParticleMeshModel& model);
};
class UVAnimationSet : public MeshControllerSet {
public:
    UVAnimationSet(const ParticleMesh* mesh, const ParticleMeshModel& model);
};

// Gives a new particle of a mesh group its controller sets: a texture sequence set when the
// mesh's flag bit 0 is set, a UV animation set for bit 1. The mesh keeps the sets; the particle
// lists them until it dies.
void AttachControllers(const ParticleMesh& mesh, MeshParticle& particle);

}  // namespace quillon
