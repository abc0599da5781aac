/*
 * Samples a sorted list of keyframes at a given time and applies the result to a scene node.
 * Sampling first finds the surrounding pair of keys and a fraction between them, then blends
 * linearly or along splines. The splines are a cache of the keys, rebuilt on the first spline
 * sample after keys are added or cleared.
 */
#include "engine/core/scene/AnimationTrack.h"

#include "engine/core/scene/Animation.h"
#include "engine/core/scene/SceneNode.h"

namespace quillon {

AnimationTrack::AnimationTrack(Animation* parent) : parent_(parent) {}

AnimationTrack::~AnimationTrack() = default;

KeyFrame* AnimationTrack::CreateKeyFrame(float time) {
    auto key = std::make_unique<KeyFrame>();
    key->time = time;
    KeyFrame* raw = key.get();
    // Keys later than every earlier one are appended directly. Others are inserted after keys of
    // equal time: with keys at 0, 1 and 2, a new key at 1 lands just before 2.
    if (time > lastKeyTime_ || (time == 0.0f && keys_.empty())) {
        keys_.push_back(std::move(key));
        lastKeyTime_ = time;
    } else {
        auto it = keys_.begin();
        while (it != keys_.end() && (*it)->time <= time) ++it;
        keys_.insert(it, std::move(key));
    }
    // Only adding or clearing keys sets this flag. After changing a key's values once the splines
    // exist, call BuildSplines again.
    splinesOutOfDate_ = true;
    return raw;
}

void AnimationTrack::RemoveAllKeyFrames() {
    keys_.clear();
    splinesOutOfDate_ = true;
}

AnimationTrack::KeyPair AnimationTrack::GetKeyFramesAtTime(float t) const {
    KeyPair r;
    if (keys_.empty()) return r;
    const float length = parent_ ? parent_->GetLength() : 0.0f;
    // Wrap; a length of 0 or less cannot wrap (the loop would never end).
    if (length > 0.0f) {
        while (t > length) t -= length;
    }
    std::size_t i = 0;
    std::size_t k1 = 0;
    while (i < keys_.size() && keys_[i]->time <= t) {
        k1 = i;
        ++i;
    }
    r.k1 = keys_[k1].get();
    r.index = k1;
    float t2;
    if (k1 + 1 < keys_.size()) {
        r.k2 = keys_[k1 + 1].get();
        t2 = r.k2->time;
    } else {
        // Past the last key the track blends back to the first. With the last key at 2, length 4
        // and t = 3, the parameter is (3 - 2) / (4 - 2) = 0.5.
        r.k2 = keys_[0].get();
        t2 = length;
    }
    float t1 = r.k1->time;
    // A last key exactly at the animation's length makes both times equal; 0 avoids the division
    // by zero.
    r.parameter = t1 == t2 ? 0.0f : (t - t1) / (t2 - t1);
    return r;
}

KeyFrame AnimationTrack::GetInterpolatedKeyFrame(float t) {
    KeyFrame out;
    out.time = t;
    if (keys_.empty()) return out;
    KeyPair kp = GetKeyFramesAtTime(t);
    // Exactly on a key its values are copied, with no need for the splines.
    if (kp.parameter == 0.0f) {
        out.translation = kp.k1->translation;
        out.scale = kp.k1->scale;
        out.rotation = kp.k1->rotation;
        return out;
    }
    const float p = kp.parameter;
    if (!parent_ || parent_->GetInterpolationMode() == Animation::IM_LINEAR) {
        out.rotation = Quaternion::Slerp(p, kp.k1->rotation, kp.k2->rotation, false);
        out.translation = kp.k1->translation + (kp.k2->translation - kp.k1->translation) * p;
        out.scale = kp.k1->scale + (kp.k2->scale - kp.k1->scale) * p;
    } else {
        if (splinesOutOfDate_) BuildSplines();
        out.rotation = rotationSpline_.Interpolate(kp.index, p);
        out.translation = positionSpline_.InterpolateSegment(kp.index, p);
        out.scale = scaleSpline_.InterpolateSegment(kp.index, p);
    }
    return out;
}

void AnimationTrack::ApplyToNode(SceneNode* node, float t, float weight, bool accumulate) {
    if (!node || keys_.empty()) return;
    KeyFrame k = GetInterpolatedKeyFrame(t);
    // The weight fades the rotation from identity and multiplies the translation, but the scale is
    // applied in full.
    Quaternion rot = Quaternion::Slerp(weight, Quaternion::IDENTITY, k.rotation, false);
    if (accumulate) {
        node->Translate(k.translation * weight, Node::TS_PARENT);
        node->Rotate(rot, Node::TS_LOCAL);
        node->Scale(k.scale);
    } else {
        node->SetPosition(k.translation * weight);
        node->SetOrientation(rot);
        node->SetScale(k.scale);
    }
}

void AnimationTrack::BuildSplines() {
    positionSpline_.SetAutoCalculate(false);
    rotationSpline_.SetAutoCalculate(false);
    scaleSpline_.SetAutoCalculate(false);
    positionSpline_.Clear();
    rotationSpline_.Clear();
    scaleSpline_.Clear();
    // Points go in key order, so a key's index is also its segment index, which sampling relies
    // on.
    for (const auto& k : keys_) {
        positionSpline_.AddPoint(k->translation);
        rotationSpline_.AddPoint(k->rotation);
        scaleSpline_.AddPoint(k->scale);
    }
    positionSpline_.RecalcTangents();
    rotationSpline_.RecalcTangents();
    scaleSpline_.RecalcTangents();
    splinesOutOfDate_ = false;
}

}  // namespace quillon
