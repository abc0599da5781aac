/*
 * Places, turns, tints, bounds and draws one actor's 3D figure, and takes it down for reuse. The
 * setters mostly store state: tint records, a scale, and a base orientation multiplied into a
 * table of facings. ApplyDirection picks a facing from that table, Render takes the position from
 * the owner's scene node, moves a pending turn on by the time since the last draw, and draws
 * mount, body and hung parts. The mount does the turning while it is active, otherwise the body
 * does. Initialise must have made the slots before a direction can take effect, and Reset returns
 * the figure to its defaults.
 */
#include "engine/scene3d/CharSprite3D.h"

#include <cmath>
#include <string>

#include "engine/core/EngineServices.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/scene3d/AttachmentManager.h"
#include "engine/scene3d/ModelManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/ShadowSprite.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/gfx/Device.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {
constexpr float kPi = 3.14159265358979f;

// Each entry is the product of a tilt about x and a turn about y, written out with half angles.
// For i = 3, theta is 45 degrees, which gives a 90 degree turn; a tilt of 30 gives a = 15 degrees.
CharSprite3D::FacingTable MakeTable(float tiltDegrees) {
    CharSprite3D::FacingTable t;
    const float a = tiltDegrees * kPi / 360.0f;  // half the tilt
    for (int i = 1; i <= 8; ++i) {
        const float theta = static_cast<float>(i - 1) * 22.5f * kPi / 180.0f;
        t[i] = Quaternion(std::cos(a) * std::cos(theta), std::sin(a) * std::cos(theta), std::cos(a) * std::sin(theta),
                          std::sin(a) * std::sin(theta));
    }
    t[0] = t[1];
    return t;
}

// `found` tells a missing owner or node apart from a node that really stands at the origin, since
// both give a zero vector.
Vector3 OwnerPosition(SpriteEntity* owner, bool* found) {
    if (owner)
        if (SceneNode* node = owner->GetParentSceneNode()) {
            *found = true;
            return node->GetDerivedPosition();
        }
    *found = false;
    return Vector3::ZERO;
}
}  // namespace

const CharSprite3D::FacingTable& CharSprite3D::FacingTable30() {
    static const FacingTable table = MakeTable(30.0f);
    return table;
}

const CharSprite3D::FacingTable& CharSprite3D::FacingTable90() {
    static const FacingTable table = MakeTable(90.0f);
    return table;
}

// The queue's handle goes into the name to tell figures of one group apart, and its low byte later
// breaks ties in the render key. The boxes stay null until bounds are set.
CharSprite3D::CharSprite3D(const std::string& name, void* dataRef, int32_t ownerClass)
    : SpriteBase(KIND_FIGURE), dataRef_(dataRef), groupName_(name), ownerClass_(ownerClass) {
    if (NotificationQueue* queue = NotificationQueue::Instance()) notifyHandle_ = queue->RegisterHandler(this);
    name_ = name + "_NoName3DCSP_" + std::to_string(notifyHandle_);
    orientations_ = FacingTable30();
    baseBox_ = BoundingBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
    baseBox_.SetNull();
    scaledBox_ = baseBox_;
}

CharSprite3D::~CharSprite3D() {
    if (NotificationQueue* queue = NotificationQueue::Instance()) queue->UnregisterHandler(notifyHandle_);
    // Only Initialise sets this flag here, so a subclass that overrides it and builds nothing, as
    // the card pile does, skips this step.
    if (initialised_) DestroyAllAttachments();
    ReleaseAllSets();
    liveAttached_.clear();
    portraitAttached_.clear();
    // The rider comes off first, because the next line deletes the slot it may be hanging on.
    TakeRiderOffMount();
    mountSlot_.reset();
}

// The slots are made here and not in the constructor, so a subclass may go without them. Code that
// uses a slot therefore has to test it for null.
bool CharSprite3D::Initialise() {
    mainSlot_ = std::make_unique<FigureSlot>();
    portraitSlot_ = std::make_unique<FigureSlot>();
    pictureSlot_ = std::make_unique<FigureSlot>();
    initialised_ = 1;
    return true;
}

// ---- tints, positions, scale, orientation

void CharSprite3D::SetAlphaMode(int32_t mode, uint8_t value) {
    // The record is kept between calls, so every case below writes the operation and both sources
    // again; otherwise values of an earlier mode would remain.
    if (!tintMode_) tintMode_ = std::make_unique<TintRecord>();
    TintRecord& t = *tintMode_;
    t.enabled = 1;
    LayerBlendMode& b = t.blend;
    b.blendType = 1;
    // Maps 0..255 to 0..1, so 128 becomes about 0.502. As with the colours in SetColorMode, the
    // value goes to the argument whose source is 5; the default case has no such source and leaves
    // the value unused.
    const float v = static_cast<float>(value) / 255.0f;
    b.alphaArg1 = b.alphaArg2 = 1.0f;
    switch (mode) {
        case 3: b.operation = 3, b.source1 = 2, b.source2 = 5, b.alphaArg2 = v; break;
        case 4: b.operation = 6, b.source1 = 2, b.source2 = 5, b.alphaArg2 = v; break;
        case 5: b.operation = 1, b.source1 = 5, b.source2 = 1, b.alphaArg1 = v; break;
        case 6: b.operation = 9, b.source1 = 2, b.source2 = 5, b.alphaArg2 = v; break;
        default: b.operation = 3, b.source1 = 2, b.source2 = 1; break;
    }
}

void CharSprite3D::SetColorMode(int32_t mode, uint8_t red, uint8_t green, uint8_t blue) {
    if (!tintColour_) tintColour_ = std::make_unique<TintRecord>();
    TintRecord& t = *tintColour_;
    t.enabled = 1;
    LayerBlendMode& b = t.blend;
    b.blendType = 0;
    b.colourArg1 = b.colourArg2 = Colour4{};
    const Colour4 c{red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    // The colour goes to the argument that the manual source reads (the second for modes 3, 4
    // and 6, the first for mode 5), as the alpha values do: elsewhere the tint would not show.
    switch (mode) {
        case 3: b.operation = 3, b.source1 = 2, b.source2 = 5, b.colourArg2 = c; break;
        case 4: b.operation = 6, b.source1 = 2, b.source2 = 5, b.colourArg2 = c; break;
        case 5: b.operation = 1, b.source1 = 5, b.source2 = 1, b.colourArg1 = c; break;
        case 6: b.operation = 9, b.source1 = 2, b.source2 = 5, b.colourArg2 = c; break;
        default: b.operation = 3, b.source1 = 2, b.source2 = 1; break;
    }
}

// Reads the owner's node afresh and gives zero without one. position_ is not consulted, so a place
// stored by SetPosition does not show here.
Vector3 CharSprite3D::GetPosition() const {
    bool found = false;
    return OwnerPosition(ownerEntity_, &found);
}

float CharSprite3D::LayerDepth() {
    SceneManager* scene = SceneManager::Instance();
    return scene ? scene->GetCameraDistance() : 0.0f;
}

void CharSprite3D::SetScreenPosition(float x, float y) { position_ = Vector3(x, y, -LayerDepth()); }
void CharSprite3D::SetPosition(const Vector3& position) { position_ = position; }

// The scaled box is always worked out from baseBox_, so repeated calls do not add up. It is a
// fifth larger than the scale alone would make it: at scale 2 an edge at 0.5 moves to 1.2. A box
// that is not finite is copied unscaled.
void CharSprite3D::SetScale(float scale) {
    scale_ = scale;
    if (baseBox_.IsFinite())
        scaledBox_ = BoundingBox(baseBox_.GetMinimum() * (scale * 1.2f), baseBox_.GetMaximum() * (scale * 1.2f));
    else
        scaledBox_ = baseBox_;
    // The scaled box is the one the scene's mouse pick tests.
    localBox2_ = scaledBox_;
}

// Rebuilds the whole facing table but leaves the slot's node alone. A figure that is not turning
// shows the new orientation only after the next ApplyDirection.
void CharSprite3D::SetOrientation(const Quaternion& orientation) {
    baseOrientation_ = orientation;
    for (size_t i = 0; i < orientations_.size(); ++i) orientations_[i] = baseOrientation_ * FacingTable30()[i];
}

// The turn is multiplied on the right of the base orientation, so successive calls accumulate and
// the axis is taken in the figure's own frame.
void CharSprite3D::Rotate(const Vector3& axis, float degrees) {
    SetOrientation(baseOrientation_ * Quaternion::FromAngleAxis(degrees * kPi / 180.0f, axis));
}

// This table matches an identity base orientation, so baseOrientation_ has to be reset along with
// it, as Reset does.
void CharSprite3D::ResetOrientations() { orientations_ = FacingTable30(); }

// Slots marked flat use the 90 degree tilt and ignore the base orientation.
const CharSprite3D::FacingTable& CharSprite3D::TableOf(const FigureSlot& slot) const {
    return slot.flatTable ? FacingTable90() : orientations_;
}

// ---- directions and turning

FigureSlot* CharSprite3D::TurningSlot() const {
    if (mountSlot_ && mountSlot_->active) return mountSlot_.get();
    return mainSlot_.get();
}

void CharSprite3D::ApplyDirection(bool immediate, int32_t index) {
    // Stored before the checks, so the direction is remembered even when no slot exists yet.
    direction_ = index;
    FigureSlot* slot = TurningSlot();
    if (!slot || index < 0 || index > 8) return;
    if (immediate) {
        slot->node.SetOrientation(TableOf(*slot)[static_cast<size_t>(index)]);
        slot->fromDirection = slot->toDirection = static_cast<uint8_t>(index);
        slot->turnProgress = 1.0f;
    } else {
        // The turn starts from the node's present orientation, so a new direction given halfway
        // through a turn goes on without a jump. Setting fromDirection to 0 makes it differ from
        // targets 1 to 8, which is how StepTurn knows that a turn is pending.
        slot->fromOrientation = slot->node.GetOrientation();
        slot->fromDirection = 0;
        slot->toDirection = static_cast<uint8_t>(index);
        slot->turnProgress = 0.0f;
    }
}

void CharSprite3D::StepTurn(FigureSlot& slot, uint32_t elapsed) {
    if (slot.fromDirection == slot.toDirection) return;
    // A full turn takes 200 ms whatever its angle: 50 ms adds 0.25.
    slot.turnProgress += static_cast<float>(elapsed) * 0.005f;
    const Quaternion& to = TableOf(slot)[slot.toDirection <= 8 ? slot.toDirection : 1];
    if (slot.turnProgress < 1.0f) {
        slot.node.SetOrientation(Quaternion::Nlerp(slot.turnProgress, slot.fromOrientation, to, true));
    } else {
        slot.turnProgress = 1.0f;
        slot.node.SetOrientation(to);
        slot.fromDirection = slot.toDirection;
    }
}

// ---- bounds

void CharSprite3D::UpdateBounds(uint8_t flag) {
    // Bounds given explicitly or by a rectangle take precedence, and without a local box there is
    // nothing to work from.
    if (explicitBounds_ || rectBounds_ || localBox_.IsNull()) return;
    boundsFlag_ = flag;
    // These owner classes get a fixed box 72 pixels wide and 105 high, standing on the origin, so
    // its size does not follow the model.
    if (flag == 0 && (ownerClass_ == 0 || ownerClass_ == 2)) {
        const float ux = SceneManager::UnitsPerPixelX(), uy = SceneManager::UnitsPerPixelY();
        baseBox_ = BoundingBox(Vector3(-36 * ux, 0, -0.5f), Vector3(36 * ux, 105 * uy, 0.5f));
    } else {
        baseBox_ = localBox_;
    }
    // Setting the same scale again refreshes the scaled box and the pick box from the new base
    // box.
    SetScale(scale_);
}

void CharSprite3D::SetBoundsFromRect(const int16_t (&rect)[4], bool enable) {
    if (!enable) return;
    rectBounds_ = 1;
    const float ux = SceneManager::UnitsPerPixelX(), uy = SceneManager::UnitsPerPixelY();
    // The rectangle is in pixels with y pointing down, so y is negated and top and bottom change
    // places. A top of -40 and a bottom of 0 give a box from 0 up to 40 pixels.
    baseBox_ = BoundingBox(Vector3(rect[0] * ux, -rect[3] * uy, -0.5f), Vector3(rect[2] * ux, -rect[1] * uy, -0.5f));
    localBox_ = baseBox_;
    SetScale(scale_);
}

bool CharSprite3D::IsActionFinished() const {
    // Actions in the other modes count as finished at once, so a caller waiting for the end is not
    // held up by a loop.
    if (actionParams_.mode != 1) return true;
    const FigureSlot* slot = TurningSlot();
    if (!slot || !slot->active || !slot->player1.finished) return false;
    // A once clip drawn at its very start (built and drawn in the same millisecond) poses as
    // ended, but it has not played: its end comes once its time has run.
    const AnimationPlayback* playback = slot->clock.GetPlayback();
    return !playback || playback->time > 0;
}

void CharSprite3D::UpdateRenderKey() {
    if (!ownerEntity_) return;
    SceneNode* node = ownerEntity_->GetParentSceneNode();
    if (!node) return;
    const Vector3& p = node->GetDerivedPosition();
    // The key holds, from the top, the order bias, x, -y and the handle's low byte, so figures
    // lower on the screen get larger keys at equal bias and x. The parts are added without
    // masking, so x and -y must lie within 0..65535 to stay in their own fields.
    uint64_t key = static_cast<uint64_t>(ownerEntity_->GetRenderOrderBias());
    key = (key << 16) + static_cast<uint64_t>(static_cast<int64_t>(p.x));
    key = (key << 16) + static_cast<uint64_t>(static_cast<int64_t>(-p.y));
    renderKey_ = (key << 8) + (static_cast<uint32_t>(notifyHandle_) & 0xFFu);
}

uint32_t CharSprite3D::GetPortraitAnimationLength() { return mainSlot_ ? mainSlot_->ClipLength() : 0; }

// ---- drawing

void CharSprite3D::DrawSlot(FigureSlot& slot, bool tinted) {
    RenderSystem* system = RenderSystem::Instance();
    if (!system || !slot.active) return;
    // A tint reaches the draw only when the caller asks for it and its record is enabled; colour
    // and alpha are independent of each other.
    const LayerBlendMode* colour = tinted && tintColour_ && tintColour_->enabled ? &tintColour_->blend : nullptr;
    const LayerBlendMode* alpha = tinted && tintMode_ && tintMode_->enabled ? &tintMode_->blend : nullptr;
    if (slot.hasSkin && slot.player1.animation) {
        // The clip's mode follows the action parameters: 1 and 2 play once, others loop.
        slot.player1.mode = actionParams_.mode == 1 || actionParams_.mode == 2 ? 1 : 0;
    }
    system->DrawEntity(true, slot.entity, colour, alpha, nullptr);
}

void CharSprite3D::Render() {
    const uint32_t now = AnimationClock::Now();
    RenderSystem* system = RenderSystem::Instance();
    gfx::IDevice* device = system ? system->GetDevice() : nullptr;
    bool found = false;
    const Vector3 ownerPosition = OwnerPosition(ownerEntity_, &found);
    if (found) position_ = ownerPosition;
    // A player of a type the engine hides shows only its shadow.
    const EngineServices* core = EngineServices::Current();
    if (dataRef_ && core && core->IsPlayerTypeHidden(ownerClass_)) {
        if (shadowMode_ == 1 && system)
            if (ShadowSprite* shadow = system->GetShadowSprite(0)) shadow->Render(position_ + Vector3(0, 9, 0));
        // lastRenderMs_ stays as it was, so after a long time hidden a pending turn ends in a
        // single step at the next full draw.
        return;
    }
    if (!device) return;
    gfx::Viewport viewport;
    device->GetViewport(&viewport);
    // The projection spans the viewport's size in pixels, so one unit covers one pixel and
    // distance does not shrink the figure.
    const gfx::Matrix projection =
        gfx::MatrixOrthoLH(static_cast<float>(viewport.width), static_cast<float>(viewport.height), 3.0f, 1500.0f);
    device->SetTransform(gfx::TransformState::Projection, &projection);
    // With depth cleared for each figure, its own parts still hide one another, but figures drawn
    // earlier cannot cut into it.
    device->Clear(0, nullptr, gfx::ClearFlags::ZBuffer, 0, 1.0f, 0);
    // Unsigned subtraction stays right when the millisecond counter wraps. Before the first draw
    // lastRenderMs_ is 0, and the turn is then given 0 ms instead.
    const uint32_t elapsed = now - lastRenderMs_;
    if (mainSlot_ && mainSlot_->active) {
        FigureSlot* turning = TurningSlot();
        // The check comes before any drawing, so the figure vanishes without showing its ended
        // pose once more. `turning` cannot be null here, because the main slot exists.
        if (actionParams_.mode == 2 && turning->player1.animation && turning->player1.finished) {
            mainSlot_->active = 0;
        } else {
            StepTurn(*turning, lastRenderMs_ ? elapsed : 0);
            // Only the turning slot's node is placed; a rider follows through the mount it hangs
            // on.
            turning->node.SetPosition(position_);
            if (!MountActive() && shadowMode_ == 1)
                if (ShadowSprite* shadow = system->GetShadowSprite(0)) shadow->Render(position_ + Vector3(0, 9, 0));
            // Hosts are drawn before what they carry, since drawing steps the animation that moves
            // the carrying bones.
            if (MountActive()) DrawSlot(*mountSlot_, true);
            DrawSlot(*mainSlot_, true);
            for (auto& [id, slot] : liveAttached_)
                if (slot && slot->active) DrawSlot(*slot, false);
            AttachmentManager* manager = AttachmentManager::Instance();
            for (auto& [key, handle] : attachments_)
                if (Attachment* a = manager ? manager->Find(handle) : nullptr) AttachmentManager::UpdateEffects(*a);
            device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
            device->SetRenderState(gfx::RenderState::CullMode, 0);
        }
    } else if (mountSlot_) {
        // With the body inactive the mount is not drawn, but its turn still runs on.
        StepTurn(*mountSlot_, lastRenderMs_ ? elapsed : 0);
    }
    lastRenderMs_ = now;
}

void CharSprite3D::RenderPortrait(uint32_t time) {
    if (!portraitBuiltFlag_ || !portraitSlot_) return;
    RenderSystem* system = RenderSystem::Instance();
    gfx::IDevice* device = system ? system->GetDevice() : nullptr;
    if (!device) return;
    FigureSlot& slot = *portraitSlot_;
    slot.player1.byProgress = false;
    // The pose at `time` alone: the clock stands at that time for this draw, whose animation step
    // puts the bones back to their binding pose, applies the clip and updates the skinning.
    AnimationPlayback* playback = slot.clock.GetPlayback();
    const float speed = playback ? playback->speed : 1.0f;
    if (playback) {
        playback->time = time;
        playback->speed = 0.0f;
    }
    slot.clock.lastTime = AnimationClock::Now();
    // A fixed view, tilted about 15 degrees about x and turned about 3 degrees back about y.
    slot.node.SetOrientation(Quaternion(0.99f, 0.13f, -0.026f, 0.0034f));
    slot.node.SetScale(Vector3(2.5f, 2.5f, 2.5f));
    slot.node.SetPosition(GetPosition());
    // Ambient light is device state shared with later draws, so it is saved here, raised to full
    // white for the portrait and put back at the end.
    uint32_t ambient = 0;
    device->GetRenderState(gfx::RenderState::Ambient, &ambient);
    device->SetRenderState(gfx::RenderState::Ambient, 0xFFFFFFFFu);
    system->DrawEntity(true, slot.entity, nullptr, nullptr, nullptr);
    // Only the speed is put back; the portrait's clock keeps the time it was set to.
    if (playback) playback->speed = speed;
    for (auto& [id, part] : portraitAttached_)
        if (part && part->active) system->DrawEntity(false, part->entity, nullptr, nullptr, nullptr);
    device->SetRenderState(gfx::RenderState::Ambient, ambient);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
}

void CharSprite3D::RenderPortraitAt(const Vector3& position, float scale, const Quaternion& orientation) {
    if (!portraitBuiltFlag_ || !portraitSlot_) return;
    RenderSystem* system = RenderSystem::Instance();
    gfx::IDevice* device = system ? system->GetDevice() : nullptr;
    if (!device) return;
    // The attachments are lent from the live figure to the portrait for this draw. The early
    // returns stand above this line, so no exit leaves them detached.
    DetachAll(false);
    AttachmentManager* manager = AttachmentManager::Instance();
    for (auto& [key, handle] : attachments_)
        if (Attachment* a = manager ? manager->Find(handle) : nullptr) AttachmentManager::AttachToFigure(*a, *this, true);
    device->Clear(0, nullptr, gfx::ClearFlags::ZBuffer, 0, 1.0f, 0);
    FigureSlot& slot = *portraitSlot_;
    slot.node.SetOrientation(orientation);
    slot.node.SetScale(Vector3(scale, scale, scale));
    slot.node.SetPosition(position);
    system->DrawEntity(true, slot.entity, nullptr, nullptr, nullptr);
    for (auto& [id, part] : portraitAttached_)
        if (part && part->active) system->DrawEntity(true, part->entity, nullptr, nullptr, nullptr);
    for (auto& [key, handle] : attachments_)
        if (Attachment* a = manager ? manager->Find(handle) : nullptr) AttachmentManager::UpdateEffects(*a);
    DetachAll(true);
    // Gives the attachments back to the live body, which would otherwise lose them after a
    // portrait draw.
    if (mainSlot_ && mainSlot_->active) AttachAll(false);
    device->SetRenderState(gfx::RenderState::AlphaTestEnable, 0);
}

// ---- taking down

void CharSprite3D::Reset() {
    ReleasePortrait();
    direction_ = 1;
    wantsBuild_ = 1;
    DestroyAllAttachments();
    liveAttached_.clear();
    // Must come before the mount slot is deleted, and so before the main slot is reset.
    TakeRiderOffMount();
    mountSlot_.reset();
    if (mainSlot_) mainSlot_->Reset();
    if (SceneManager* scene = SceneManager::Instance())
        if (inRenderGroup_) scene->RemoveFromRenderGroup(this);
    ReleaseAllSets();
    explicitBounds_ = rectBounds_ = boundsFlag_ = 0;
    // The class given to the constructor is not restored. With class 2, UpdateBounds(0) picks the
    // fixed box.
    ownerClass_ = 2;
    localBox_.SetNull();
    localBox2_.SetNull();
    actionParams_ = ActionParams{};
    tintColour_.reset();
    tintMode_.reset();
    meshValue_ = 0;
    shadowMode_ = 1;
    scale_ = 1.0f;
    baseOrientation_ = Quaternion::IDENTITY;
    ResetOrientations();
    frameInterval_ = -1;
    needsUpdate_ = 0;
    modelUsage_ = 5;
    previousPartList_.clear();
}

}  // namespace quillon
