/*
 * Gives access to a loaded sound's mode and length and handles its release. The mode is guarded by
 * the system's mutex; playSound copies it into the voice, so setMode affects later plays and not
 * running ones.
 */
#include "platform/sound/Sound.h"

#include <algorithm>
#include <mutex>

#include "platform/sound/System.h"

namespace platform::sound {

Result Sound::setMode(Mode mode) {
    std::lock_guard<std::mutex> lock(system_->mutex_);
    // Setting a bit clears its opposite; if both are passed, the later test wins.
    if (mode & MODE_LOOP_NORMAL) mode_ = (mode_ & ~MODE_LOOP_OFF) | MODE_LOOP_NORMAL;
    if (mode & MODE_LOOP_OFF) mode_ = (mode_ & ~MODE_LOOP_NORMAL) | MODE_LOOP_OFF;
    if (mode & MODE_3D) mode_ = (mode_ & ~MODE_2D) | MODE_3D;
    if (mode & MODE_2D) mode_ = (mode_ & ~MODE_3D) | MODE_2D;
    return Result::OK;
}

Result Sound::getMode(Mode* mode) const {
    if (!mode) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(system_->mutex_);
    *mode = mode_;
    return Result::OK;
}

Result Sound::getLength(uint32_t* ms) const {
    if (!ms) return Result::ERR_INVALID_PARAM;
    *ms = static_cast<uint32_t>(uint64_t(samples_->FrameCount()) * 1000 / kMixRate);
    return Result::OK;
}

Result Sound::release() {
    {
        std::lock_guard<std::mutex> lock(system_->mutex_);
        // Voices playing this sound are freed and the sound leaves the list before the delete, so
        // that playSound refuses the old pointer.
        system_->StopSoundLocked(this);
        auto& all = system_->sounds_;
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    delete this;
    return Result::OK;
}

}  // namespace platform::sound
