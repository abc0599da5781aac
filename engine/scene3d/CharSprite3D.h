// A sprite that shows an actor as a skinned 3D figure: a body (main slot), an optional mount it
// rides on, parts hung on the body's bones and a portrait copy in the default pose. Callers
// compose it from parts (BeginCompose, AddPart, SetActionParams) and ask for a figure doing an
// action in a direction (Assemble); the resources arrive through the character's resource group
// and the notification queue, and EnsureLoaded builds the figure once everything is there.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/SpriteBase.h"
#include "engine/core/scene/Vector3.h"
#include "engine/scene3d/FigureSlot.h"
#include "engine/scene3d/LayerBlendMode.h"
#include "engine/scene3d/PartSet.h"

namespace quillon {

struct Attachment;
class ModelManager;
class ResourceGroup;

struct ActionParams {
    int32_t mode = 0;  // 1 once and report the end, 2 once and hide at the end, else loop
    int32_t second = 0;
    float speed = 0.0f;
    int32_t fourth = 0;
};

// A tint record: enabled flag and a layer blend without its blend type.
struct TintRecord {
    uint8_t enabled = 0;
    LayerBlendMode blend;
};

class CharSprite3D : public SpriteBase {
public:
    using FacingTable = std::array<Quaternion, 9>;
    // Index i (1..8): tilt about x x turn (i - 1) x 45 degrees about y; index 0 equals index 1.
    static const FacingTable& FacingTable30();
    static const FacingTable& FacingTable90();

    CharSprite3D(const std::string& name, void* dataRef, int32_t ownerClass);
    ~CharSprite3D() override;

    // SpriteBase slots.
    void OnNotify(const NotificationMessage& message, uint32_t extra) override;
    bool EnsureLoaded() override;
    void Unload() override;
    void UpdateRenderKey() override;
    void SetAlphaMode(int32_t mode, uint8_t value) override;
    void SetColorMode(int32_t mode, uint8_t red, uint8_t green, uint8_t blue) override;

    virtual bool Initialise();
    virtual bool BuildPortrait();
    virtual void ReleasePortrait();
    void Render() override;
    virtual void RenderPortrait(uint32_t time);
    virtual Vector3 GetPosition() const;
    virtual void SetScreenPosition(float x, float y);
    virtual void SetPosition(const Vector3& position);
    virtual void SetScale(float scale);
    virtual void SetOrientation(const Quaternion& orientation);
    virtual void Rotate(const Vector3& axis, float degrees);
    virtual void BeginCompose(uint8_t unused);
    virtual void AddPart(int32_t id, int32_t partNo, uint8_t type, uint8_t direct, int32_t extra);
    virtual void SetActionParams(const ActionParams& params);
    virtual void Assemble(int32_t action, int32_t direction);
    virtual uint32_t GetPortraitAnimationLength();
    virtual void Reset();
    virtual void RenderPortraitAt(const Vector3& position, float scale, const Quaternion& orientation);

    // Direction and bounds.
    void ApplyDirection(bool immediate, int32_t index);
    void UpdateBounds(uint8_t flag);
    void SetBoundsFromRect(const int16_t (&rect)[4], bool enable);
    bool IsActionFinished() const;
    // The clip length of `action` in ms (0 without one, never 1..499).
    uint32_t GetActionDuration(int32_t action);

    // Attachments bound by handle.
    bool BindAttachment(int32_t handle, bool attachNow);
    void UnbindAttachment(int32_t handle);
    void DestroyAllAttachments();
    void DestroyOwnedAttachments();
    void DestroyAttachmentsOfPart(int32_t partId);
    void DestroyMountAttachments();
    void AttachAll(bool mountOnly);
    void DetachAll(bool portrait);
    FigureSlot* FindAttachedSlot(int32_t partId, bool portrait) const;
    bool CreateMarkerAttachment(const PartEntry& entry);
    void CreateEntryAttachments(const PartEntry& entry, bool portrait);
    void ReleaseEntryAttachments(const PartEntry& entry);
    void ReleaseAttachment(int32_t id);

    // State for the attachments, the picture character and tests.
    FigureSlot* MainSlot() const { return mainSlot_.get(); }
    FigureSlot* PortraitSlot() const { return portraitSlot_.get(); }
    FigureSlot* PictureSlot() const { return pictureSlot_.get(); }
    FigureSlot* MountSlot() const { return mountSlot_.get(); }
    bool MountActive() const { return mountSlot_ && mountSlot_->active; }
    const PartSet& Pending() const { return pending_; }
    const PartSet& Current() const { return current_; }
    const PartSet& PortraitSet() const { return portrait_; }
    // Key (handle or definition id) -> attachment handle.
    const std::map<int32_t, int32_t>& Attachments() const { return attachments_; }
    const std::map<int32_t, std::unique_ptr<FigureSlot>>& LiveAttached() const { return liveAttached_; }
    const FacingTable& Orientations() const { return orientations_; }
    const ActionParams& GetActionParams() const { return actionParams_; }
    int32_t GetDirection() const { return direction_; }
    float GetScale() const { return scale_; }
    const BoundingBox& GetBaseBox() const { return baseBox_; }
    const BoundingBox& GetScaledBox() const { return scaledBox_; }
    const TintRecord* TintColour() const { return tintColour_.get(); }
    const TintRecord* TintMode() const { return tintMode_.get(); }
    int32_t GetBindVariant() const { return bindVariant_; }
    void SetBindVariant(int32_t v) { bindVariant_ = v; }
    int32_t GetAttachToMountOnly() const { return attachToMountOnly_; }
    void SetModelUsage(int32_t usage) { modelUsage_ = usage; }
    int32_t GetModelUsage() const { return modelUsage_; }
    void SetShadowMode(int32_t mode) { shadowMode_ = mode; }
    int32_t GetOwnerClass() const { return ownerClass_; }
    const std::string& GetGroupName() const { return groupName_; }
    int32_t GetMeshValue() const { return meshValue_; }

protected:
    // Key of `spec`'s resource of `code` at `frame`.
    static ResourceKey KeyOf(const PartSpec& spec, int32_t code, int32_t frame);
    // The frame record of a key, waiting for the sources' lock as long as it takes (a busy lock
    // is not an absent resource); null when the packs do not hold it.
    static FrameRecord* Probe(ResourceKey key);
    // Adds the entry of (spec, code, frame) to `map` when its resource exists.
    bool AddEntry(EntryMap& map, const PartSpec& spec, int32_t code, int32_t frame, bool readExtras);
    void ReleaseSet(PartSet& set);
    void ReleaseEntry(PartEntry& entry);
    void TakeDown();
    // The scene's layer depth (its camera distance), 0 without a scene.
    static float LayerDepth();
    // A body hanging on the mount is taken off it (before the mount is reset or deleted).
    void TakeRiderOffMount();
    void ReleaseAllSets();
    bool BuildPending();
    bool FillSlot(FigureSlot& slot, PartEntry& entry, int32_t setAction);
    bool FillSlotFromEntries(FigureSlot& slot, EntryMap& entries, int32_t action);
    bool HangOnBinding(FigureSlot& part, FigureSlot& host, int32_t action);
    // Hangs `part` on `host`'s bone named by `table` for the body and the action (or any action);
    // the part's scale is divided by `hostScale`.
    bool HangOnTable(FigureSlot& part, const LinkTable* table, FigureSlot& host, int32_t action, float hostScale);
    void StartClip(FigureSlot& slot);
    FigureSlot* TurningSlot() const;
    void StepTurn(FigureSlot& slot, uint32_t elapsed);
    const FacingTable& TableOf(const FigureSlot& slot) const;
    void ResetOrientations();
    ResourceGroup* Group() const;
    void DrawSlot(FigureSlot& slot, bool tinted);
    void CopyForPortrait(const PartSet& from);

    int32_t renderKind_ = 3;
    int32_t modelUsage_ = 5;
    std::vector<PartEntry> portraitBuilt_;
    PartSet pending_, current_, portrait_;
    std::map<int32_t, PartSpec> directParts_, plainParts_, extraParts_;
    uint8_t composing_ = 0;
    ActionParams actionParams_;
    int32_t direction_ = 1;
    std::unique_ptr<FigureSlot> mainSlot_, portraitSlot_, pictureSlot_;
    std::map<int32_t, std::unique_ptr<FigureSlot>> liveAttached_, portraitAttached_;
    void* dataRef_ = nullptr;
    uint8_t wantsBuild_ = 1;
    int32_t attachToMountOnly_ = 0;
    int32_t bindVariant_ = 0;
    std::string groupName_;
    FacingTable orientations_;
    uint8_t explicitBounds_ = 0, rectBounds_ = 0, boundsFlag_ = 0;
    int32_t ownerClass_ = 0;
    std::unique_ptr<TintRecord> tintColour_, tintMode_;
    uint32_t lastRenderMs_ = 0;
    std::unique_ptr<FigureSlot> mountSlot_;
    int32_t meshValue_ = 0;
    int32_t shadowMode_ = 1;
    uint8_t portraitBuiltFlag_ = 0;
    Vector3 position_ = Vector3::ZERO;
    float scale_ = 1.0f;
    Quaternion baseOrientation_ = Quaternion::IDENTITY;
    BoundingBox baseBox_, scaledBox_;
    int32_t frameInterval_ = -1;
    uint32_t paramsTime_ = 0;
    uint8_t needsUpdate_ = 0;
    std::map<int32_t, int32_t> attachments_;
    std::vector<PartSpec> previousPartList_, partList_;
    uint8_t initialised_ = 0;
    int32_t portraitAnimationFrame_ = -1;
    PartEntry portraitAnimation_;
    bool hasPortraitAnimation_ = false;
};

}  // namespace quillon
