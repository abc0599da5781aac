// Small stand-ins for the scene tests: a sprite with a fixed box, a composite sprite that is
// always loaded, a device that records what it is asked to draw, and pick targets.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/ScenePickTargets.h"
#include "engine/core/scene/SpriteBase.h"

namespace quillon::test {

// A picture sprite whose picture is always ready; box in world units relative to its node.
class FakeSprite : public SpriteBase {
public:
    // The handle also makes the name, so handle 7 gives "fake_7", which is the string
    // RecordingDevice puts in its log. Both boxes get the same extents.
    FakeSprite(int32_t handle, const Vector3& min, const Vector3& max) : SpriteBase(KIND_PICTURE) {
        notifyHandle_ = handle;
        name_ = "fake_" + std::to_string(handle);
        localBox_.SetExtents(min, max);
        localBox2_.SetExtents(min, max);
    }
    void Rename(const std::string& n) { name_ = n; }
    void SetBox(const Vector3& min, const Vector3& max) {
        localBox_.SetExtents(min, max);
        localBox2_.SetExtents(min, max);
    }
    void OnNotify(const NotificationMessage&, uint32_t) override {}
    // The call is counted before the answer, so refused loads show in ensureCalls too. The answer
    // comes from loaded alone; loadState has no say in it.
    bool EnsureLoaded() override {
        ++ensureCalls;
        return loaded;
    }
    void Unload() override { ++unloadCalls; }
    void SetAlphaMode(int32_t, uint8_t) override {}
    void SetColorMode(int32_t, uint8_t, uint8_t, uint8_t) override {}
    int32_t GetLoadState() const override { return loadState; }
    // Only loadState changes. A test that wants the sprite to stop or start being ready has to set
    // loaded itself.
    void RequestNow() override { loadState = 1; }

    bool loaded = true;
    int32_t loadState = 0;
    int ensureCalls = 0;
    int unloadCalls = 0;
};

// The box is 32 by 32 units and one unit deep, centred on the node, and both boxes are equal.
class LoadedComposite : public CompositeSprite {
public:
    LoadedComposite(const std::string& group, int32_t boundsMode) : CompositeSprite(group, 0, boundsMode) {
        localBox_.SetExtents(Vector3(-16, -16, -0.5f), Vector3(16, 16, 0.5f));
        localBox2_ = localBox_;
    }
    bool EnsureLoaded() override { return true; }
};

// Every call appends one entry to a single log, so a test can compare the whole order of a frame,
// such as begin, clear, fake_7, end. Sprites are logged by their current name, so a Rename between
// two draws shows up.
class RecordingDevice : public RenderDevice {
public:
    RecordingDevice(float w, float h) : RenderDevice(w, h) {}
    // "begin" is logged even when beginOk is false, so a refused scene still leaves its attempt in
    // the log.
    bool BeginScene() override {
        log.push_back("begin");
        return beginOk;
    }
    void EndScene() override { log.push_back("end"); }
    void Clear() override { log.push_back("clear"); }
    bool DrawSimpleSprite(SpriteBase* s) override {
        log.push_back(s->GetName());
        return true;
    }
    bool DrawCompositeSprite(CompositeSprite* s) override {
        log.push_back(s->GetName());
        return true;
    }
    // The prefix keeps a figure apart from a plain draw of the same sprite: "figure:fake_7"
    // against "fake_7".
    void DrawFigure(SpriteBase* s) override { log.push_back("figure:" + s->GetName()); }
    void SetLost(bool lost) { lost_ = lost; }

    bool beginOk = true;
    std::vector<std::string> log;
};

// Ids are compared by word0 only, so two ids that differ elsewhere count as the same target here.
class FakePickTargets : public ScenePickTargets {
public:
    Vector3 GetCursorWorldPosition() const override { return cursor; }
    // For an unknown id, kind keeps the value the caller had in it.
    bool FindActorKind(const PickId& id, int32_t& kind) const override {
        auto it = kinds.find(id.word0);
        if (it == kinds.end()) return false;
        kind = it->second;
        return true;
    }
    bool IsOwnAvatar(const PickId& id) const override { return id.word0 == ownAvatar; }

    Vector3 cursor;
    std::map<uint32_t, int32_t> kinds;
    uint32_t ownAvatar = 0xFFFFFFFFu;
};

}  // namespace quillon::test
