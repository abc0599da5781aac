/*
 * Runs texture animation for each particle of a model-form mesh. AttachControllers builds the sets
 * that the mesh's flag bits ask for, and each set fills its list with one animator per usable
 * material. An update passes the same clock value and factor down through the set to its
 * animators. An animator measures the time since its own lastTime, moves its own frame, offsets or
 * rotation, and writes the result out through Show. The unit holds only what was written last, so
 * even an animator that did not move must write again.
 */
#include "engine/effects/MeshController.h"

#include <cmath>

#include "engine/effects/MeshParticle.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleMesh.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/TextureUnit.h"

namespace quillon {

namespace {
// Seconds passed since `last` on the wrapping millisecond clock, times the factor; a factor that
// is not a number or negative passes no time.
double Elapsed(uint32_t now, uint32_t last, float factor) {
    // The unsigned subtraction stays right when the clock wraps: now = 5 and last = 0xFFFFFFFB
    // give 10 ms, or 0.01 s at factor 1.
    const double dt = static_cast<double>(now - last) * static_cast<double>(factor) * 0.001;
    // A NaN fails this comparison too, so it ends as 0 like a negative time.
    return dt >= 0.0 ? dt : 0.0;
}

// Into [0, 1]: 1 taken off while above 1, 1 added while below 0, done in one step.
float Wrap(float x) {
    if (!std::isfinite(x)) return 0.0f;
    // For 2.3, ceil(1.3) = 2 is taken off, leaving 0.3; exactly 1.0 is kept as it is.
    if (x > 1.0f) x -= std::ceil(x - 1.0f);
    // For -1.25, ceil(1.25) = 2 is added, giving 0.75.
    if (x < 0.0f) x += std::ceil(-x);
    return x;
}
}  // namespace

// The pointer stays owned by the material's pass, so callers must not free it.
TextureUnit* FirstTextureUnit(const Material* m) {
    if (!m || m->GetTechniques().empty()) return nullptr;
    const auto& passes = m->GetTechniques().front()->GetPasses();
    if (passes.empty() || passes.front()->GetTextureUnits().empty()) return nullptr;
    return passes.front()->GetTextureUnits().front().get();
}

// ---- texture frame sequences

TextureSequenceAnimator::TextureSequenceAnimator(const ParticleMesh* mesh, TextureUnit* u)
    : MeshController(mesh), unit(u) {
    // A null unit gives a count of 0, and Update returns on that before it touches the unit.
    frameCount = unit ? static_cast<uint32_t>(unit->frames.size()) : 0;
    if (frameCount <= 1) return;
    mode = unit->frameMode;
    if (mode == 2 || mode == 4) currentFrame = static_cast<uint32_t>(ParticleClock::Unit() * static_cast<float>(frameCount));
    // A draw of 1.0 over 8 frames would give 8, one past the last index, so it is pulled back to
    // 7.
    if (currentFrame >= frameCount) currentFrame = frameCount - 1;
}

void TextureSequenceAnimator::Show() { unit->currentFrame = static_cast<uint16_t>(currentFrame); }

void TextureSequenceAnimator::Advance(double dt, double f) {
    if (!(f > 0.0)) return;  // a frame duration of 0 never moves
    // Only whole frames count: dt = 0.25 and f = 0.1 give 2 steps. The fmod below brings the steps
    // under the frame count before the cast, so a long pause cannot overflow the integer.
    const double steps = std::floor(dt / f);
    if (!std::isfinite(steps)) return;
    // The frame count is taken off while the frame is past the last one.
    currentFrame = static_cast<uint32_t>((currentFrame + static_cast<uint64_t>(std::fmod(steps, frameCount))) % frameCount);
}

void TextureSequenceAnimator::Update(uint32_t now, float factor) {
    if (frameCount <= 1) return;
    // The first run only notes the time and shows the starting frame. Without it, lastTime = 0
    // would count the whole clock value as time passed.
    if (!started) {
        started = true;
        lastTime = now;
        Show();
        return;
    }
    const double dt = Elapsed(now, lastTime, factor);
    const double f = static_cast<double>(unit->frameTime) * 0.001;
    switch (mode) {
    case 1:
    case 4:
        // lastTime stays put until a full frame duration has passed, so short updates add up: with
        // 16 ms updates and 40 ms frames, the frame moves on the third, at 48 ms.
        if (dt >= f) {
            Advance(dt, f);
            lastTime = now;
        }
        Show();  // the unit is shared: this particle's frame, also when it did not move
        break;
    case 2:
        if (accumulated >= f) {
            currentFrame = static_cast<uint32_t>(ParticleClock::Unit() * static_cast<float>(frameCount));
            if (currentFrame >= frameCount) currentFrame = frameCount - 1;
            lastTime = now;
        }
        Show();
        break;
    case 3:
        if (accumulated >= f) {
            currentFrame = frameCount - 1;  // held from then on
        } else {
            Advance(dt, f);
            lastTime = now;
        }
        Show();
        break;
    default:
        break;
    }
    accumulated += dt;
}

// ---- UV animations

UVAnimator::UVAnimator(const ParticleMesh* mesh, TextureUnit* u) : MeshController(mesh), unit(u) {
    // The kind stays 0 without a unit, and that makes Update return early.
    if (!unit) return;
    const TextureEffect& fx = unit->textureEffect;
    kind = fx.uvKind;
    speed = fx.speedMin == fx.speedMax ? fx.speedMin : fx.speedMin + ParticleClock::Unit() * (fx.speedMax - fx.speedMin);
    // Update divides by the speed, so a zero or non-finite value is replaced by 1.
    if (speed == 0.0f || !std::isfinite(speed)) speed = 1.0f;
}

// Writes only the fields its kind animates and leaves the unit's others alone. An unknown kind
// returns before the flag is set, so no matrix rebuild is asked for.
void UVAnimator::Show() {
    switch (kind) {
    case 1:
        unit->scrollU = u;
        unit->scrollV = v;
        break;
    case 2:
        unit->scrollU = u;
        break;
    case 3:
        unit->scrollV = v;
        break;
    case 4:
        unit->rotation = rotation;
        break;
    default:
        return;
    }
    unit->rebuildTextureMatrix = true;
}

void UVAnimator::Update(uint32_t now, float factor) {
    if (kind == 0 || !unit) return;
    if (!started) {
        started = true;
        lastTime = now;
        Show();  // a new particle starts from its own offsets, not the last particle's
        return;
    }
    const double dt = Elapsed(now, lastTime, factor);
    // The speed is a divisor, so a larger value scrolls more slowly: 0.1 s at speed 0.5 moves the
    // offset by 0.002.
    const float step = static_cast<float>(dt / speed * 0.01);
    switch (kind) {
    case 1:
        u = Wrap(u + step);
        v = Wrap(v + step);
        break;
    case 2:
        u = Wrap(u + step);
        break;
    case 3:
        v = Wrap(v + step);
        break;
    case 4:
        // Unlike the offsets, the rotation is neither scaled by 0.01 nor wrapped, so it keeps
        // growing.
        rotation += static_cast<float>(dt / speed);
        break;
    default:
        break;
    }
    Show();
    lastTime = now;
}

// ---- sets

void MeshControllerSet::Update(uint32_t now, float factor) {
    for (auto& a : animators) a->Update(now, factor);
}

namespace {
template <class Animator>
void MakeAnimators(const ParticleMesh* mesh, const ParticleMeshModel& model,
                   std::vector<std::unique_ptr<MeshController>>& into) {
    const auto n = static_cast<uint32_t>(model.materials.size());
    for (uint32_t id = 1; id <= n; ++id) {
        // An id without an entry, or whose material has no texture unit, adds nothing, so a
        // position in the list does not tell the material id.
        auto it = model.materials.find(id);
        if (it == model.materials.end()) continue;
        if (TextureUnit* unit = FirstTextureUnit(it->second)) into.push_back(std::make_unique<Animator>(mesh, unit));
    }
}
}  // namespace

TextureSequenceSet::TextureSequenceSet(const ParticleMesh* mesh, const ParticleMeshModel& model)
    : MeshControllerSet(mesh) {
    MakeAnimators<TextureSequenceAnimator>(mesh, model, animators);
}

UVAnimationSet::UVAnimationSet(const ParticleMesh* mesh, const ParticleMeshModel& model) : MeshControllerSet(mesh) {
    MakeAnimators<UVAnimator>(mesh, model, animators);
}

// The mesh takes ownership of each set and the particle gets a plain pointer. Each set is given
// the mesh's address so that MeshParticle::ReleaseControllers can find the owner again through
// GetMesh.
void AttachControllers(const ParticleMesh& mesh, MeshParticle& particle) {
    if (!mesh.model) return;  // the plain form, or a model that could not be read
    if (mesh.animationFlags & 1u)
        particle.controllers.push_back(mesh.KeepControllerSet(std::make_unique<TextureSequenceSet>(&mesh, *mesh.model)));
    if (mesh.animationFlags & 2u)
        particle.controllers.push_back(mesh.KeepControllerSet(std::make_unique<UVAnimationSet>(&mesh, *mesh.model)));
}

}  // namespace quillon
