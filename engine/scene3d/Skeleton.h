// A figure's skeleton: bones (transform nodes named and numbered by the skeleton file) arranged
// by parent handles, the animation players attached to it, and the per-frame posing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene3d/TransformNode.h"

namespace quillon {

class AnimationPlayer;
class AnimationClock;

class Skeleton {
public:
    // The most bones a skeleton takes: deeper hierarchies would exhaust the stack while they
    // are derived, and no figure comes near it.
    static constexpr size_t kMaxBones = 4096;

    Skeleton() = default;
    ~Skeleton();
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // A new bone entered under its name; null when the name is taken or the skeleton is full.
    TransformNode* CreateBone(const std::string& name, uint32_t handle);
    // Deletes the bones and tells the attached players that they have no skeleton any more.
    void Clear();
    // Deletes the bones and forgets the players without telling them; not built, not loaded.
    void Reset();

    // Once: orders the bones by handle, links parents and takes the binding pose. A parent
    // handle naming no bone, the bone itself or one of its descendants leaves the bone without
    // parent and outside the roots.
    void BuildHierarchy();
    void SetBindingPose();

    // Per frame: bones back to rest, the clock moves on, the player under key 0 poses them.
    void Advance(AnimationClock* clock);
    void UpdateAll();
    // Derives the bones with the roots hung under `node` for the time of the call.
    void UpdateUnder(TransformNode* node);
    void SetInheritAll(bool flag);
    // Removes the entry under the player's key, whichever player it holds.
    void DetachPlayer(AnimationPlayer* player);

    size_t GetNumBones() const { return bones_.size(); }
    TransformNode* GetBone(size_t index) const { return index < bones_.size() ? bones_[index] : nullptr; }
    TransformNode* GetBone(const std::string& name) const;
    const std::vector<TransformNode*>& GetBones() const { return bones_; }
    const std::vector<TransformNode*>& GetRoots() const { return roots_; }

    std::map<uint32_t, AnimationPlayer*> players;
    bool built = false;
    bool loaded = false;

private:
    std::vector<std::unique_ptr<TransformNode>> owned_;
    std::vector<TransformNode*> bones_;
    std::map<std::string, TransformNode*> byName_;
    std::vector<TransformNode*> roots_;
};

}  // namespace quillon
