// One running effect: its stages (parts) from the effect template, the anchors it runs between,
// the visual of the current stage (an animated picture on its own scene node, a world particle
// system, or a character attachment), the stage sound and the floating texts it releases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene/Vector3.h"
#include "engine/effects/SoundKey.h"

namespace quillon {

class CompositeSprite;
class SceneNode;
class SpriteEntity;

struct EffectAnchor {
    int32_t kind = 0;
    int32_t value = 0;
    bool operator==(const EffectAnchor& o) const { return kind == o.kind && value == o.value; }
};

// One stage of an effect, from a 52-byte part record.
struct EffectPart {
    static constexpr size_t kRecordSize = 52;
    // The parts of a template blob; none when its length is not count * 52 + 4.
    static std::vector<EffectPart> ParseBlob(const uint8_t* data, uint32_t length);

    uint32_t id = 0;
    uint32_t soundListId = 0;
    int32_t kind = 0;
    int32_t mode = 0;
    int32_t renderGroup = 16;
    int32_t playerList = 0;
    int32_t anchor = 0;
    uint32_t duration = 0;
    float speed = 0.0f;
    int32_t action = 128;
    int32_t sourcePointType = 0, targetPointType = 0;
    bool usePointTypes = false;
    int32_t positionChoice = 0;
    bool directionInKey = false, sixteenSectors = false, actionInKey = false;
    int32_t directionType = 0;
    uint8_t particlePriority = 0;
    uint32_t startTime = 0;
};

struct PendingFlyChar {
    int32_t playerId = 0;
    std::string font, text;
    int32_t style = 0, kind = 0;
    float maxScale = 0.0f;
    uint8_t shrinkBack = 0;
};

class EffectInstance {
public:
    EffectInstance();
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    // Sets the effect up under `parent` and starts stage 0; false when it cannot be made.
    bool Init(SceneNode* parent, const EffectAnchor& source, uint32_t templateId, uint32_t localId,
              const uint8_t* blob, uint32_t length, uint16_t lifetimeSeconds, const EffectAnchor& target, float speed);
    // One frame; false ends the effect. `cullBox` is the camera box (null: no box).
    bool Update(const float* cullBox);
    void Skip(int32_t stage, int32_t type, int32_t value);
    void Rearm();
    void ReleaseFlyChars();

    // Travel toward `target` at `speed` pixels per second for `elapsedMs`; true when arrived.
    static bool Move(Vector3& position, const Vector3& target, float speed, uint32_t elapsedMs);
    // The picture key's low word of the current stage.
    uint32_t StageCode() const;
    // The position of an end (0 source, 1 target); false when the anchor is not valid.
    bool AnchorPosition(int end, Vector3& out) const;
    static bool AnchorValid(const EffectAnchor& a);
    float AnchorAngle(int32_t type) const;

    uint32_t localId = 0;
    SoundKey soundKey;
    uint32_t templateId = 0;
    EffectAnchor source, target;
    Vector3 position;
    std::string name;
    SceneNode* node = nullptr;
    std::unique_ptr<CompositeSprite> sprite;
    std::unique_ptr<SpriteEntity> entity;
    int32_t stage = 0;
    uint32_t lastUpdate = 0;
    uint32_t endTime = 0;
    std::vector<EffectPart> parts;
    int32_t attachedKind = 0;
    uint32_t attachedHandle = 0;
    uint8_t rearmed = 0;
    int32_t sourcePointType = 0, targetPointType = 0;
    uint8_t usePointTypes = 0;
    uint8_t skipPending = 0;
    int32_t skipStage = 0;
    std::vector<PendingFlyChar> flyChars;
    uint32_t serverId = 0;
    int32_t lastStartedStage = -1;
    uint8_t queueControlled = 0;
    uint8_t alive = 1;

private:
    bool StartStage(int32_t index);
    Vector3 StagePosition(const EffectPart& part, bool cameraAllowed, bool& valid) const;
    Vector3 CameraPosition() const;
    void ReleaseAttached();
    // Binds the held character attachment to the figure of the stage's anchored player.
    void BindAttachmentToAnchor(const EffectPart& part);
    void PlayStageSound(uint32_t listId, float x, float y, bool loop);
    void DetachFromPlayer();
    void PlaceVisual(const EffectPart& part);
};

}  // namespace quillon
