/*
 * Keeps a group's mute switch and volume under the system's mutex, since the mixing thread reads
 * them through EffectiveGain.
 */
#include "platform/sound/ChannelGroup.h"

#include <mutex>

#include "platform/sound/System.h"

namespace platform::sound {

Result ChannelGroup::setMute(bool mute) {
    std::lock_guard<std::mutex> lock(system_->mutex_);
    mute_ = mute;
    return Result::OK;
}

Result ChannelGroup::getMute(bool* mute) const {
    if (!mute) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(system_->mutex_);
    *mute = mute_;
    return Result::OK;
}

Result ChannelGroup::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(system_->mutex_);
    volume_ = volume < 0.0f ? 0.0f : volume;
    return Result::OK;
}

Result ChannelGroup::getVolume(float* volume) const {
    if (!volume) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(system_->mutex_);
    *volume = volume_;
    return Result::OK;
}

Result ChannelGroup::getName(std::string* name) const {
    if (!name) return Result::ERR_INVALID_PARAM;
    *name = name_;
    return Result::OK;
}

Result ChannelGroup::release() {
    // The master group must outlive the others: it is their parent and takes over their voices.
    if (this == system_->master_) return Result::ERR_INVALID_PARAM;
    {
        std::lock_guard<std::mutex> lock(system_->mutex_);
        // Voices must leave the group before the delete, or the next mix would follow a dangling
        // pointer.
        system_->ReleaseGroupLocked(this);
    }
    delete this;
    return Result::OK;
}

float ChannelGroup::EffectiveGain() const {
    float gain = 1.0f;
    // A volume of 0.5 under a master of 0.8 gives 0.4. A muted group sets 0, which the parents'
    // factors cannot raise again. Callers hold the mutex.
    for (const ChannelGroup* g = this; g; g = g->parent_) gain = g->mute_ ? 0.0f : gain * g->volume_;
    return gain;
}

}  // namespace platform::sound
