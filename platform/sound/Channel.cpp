/*
 * Passes calls on a small channel value to the voice slot it names inside the System. Each call
 * takes the system's mutex, looks the slot up by index and generation, and reads or writes the
 * voice there, so the thread that mixes sees a change at its next block. A stopped, finished or
 * stolen slot has a newer generation, which turns the call into ERR_INVALID_HANDLE. Range and null
 * checks run before the lookup, so a bad argument on a stale channel answers ERR_INVALID_PARAM.
 */
#include "platform/sound/Channel.h"

#include <mutex>

#include "platform/sound/System.h"

namespace platform::sound {

// Runs `body` on the live voice under the system's lock, or answers ERR_INVALID_HANDLE.
#define QX_WITH_VOICE(body)                                              \
    if (!system_) return Result::ERR_INVALID_HANDLE;                     \
    std::lock_guard<std::mutex> lock(system_->mutex_);                   \
    auto* v = system_->FindVoice(index_, generation_);                   \
    if (!v) return Result::ERR_INVALID_HANDLE;                           \
    body;                                                                \
    return Result::OK

// FreeVoice moves the slot's generation on, so this value and its copies go stale and a second
// stop() answers ERR_INVALID_HANDLE.
Result Channel::stop() { QX_WITH_VOICE(system_->FreeVoice(*v)); }

Result Channel::setPaused(bool paused) { QX_WITH_VOICE(v->paused = paused); }

Result Channel::getPaused(bool* paused) const {
    if (!paused) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE(*paused = v->paused);
}

// Negative volumes become 0; there is no upper limit, so 2.0 doubles the samples.
Result Channel::setVolume(float volume) {
    if (volume < 0.0f) volume = 0.0f;
    QX_WITH_VOICE(v->volume = volume);
}

Result Channel::getVolume(float* volume) const {
    if (!volume) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE(*volume = v->volume);
}

Result Channel::setPriority(int32_t priority) {
    if (priority < 0 || priority > 256) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE(v->priority = priority);
}

Result Channel::getPriority(int32_t* priority) const {
    if (!priority) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE(*priority = v->priority);
}

// Each pair of bits excludes the other, so setting one clears its partner: mode 0x11 (loop off,
// 3D) given MODE_LOOP_NORMAL becomes 0x12. When both bits of a pair are passed, MODE_LOOP_OFF and
// MODE_2D win because they are tested last. Other bits are ignored.
Result Channel::setMode(Mode mode) {
    QX_WITH_VOICE({
        if (mode & MODE_LOOP_NORMAL) v->mode = (v->mode & ~MODE_LOOP_OFF) | MODE_LOOP_NORMAL;
        if (mode & MODE_LOOP_OFF) v->mode = (v->mode & ~MODE_LOOP_NORMAL) | MODE_LOOP_OFF;
        if (mode & MODE_3D) v->mode = (v->mode & ~MODE_2D) | MODE_3D;
        if (mode & MODE_2D) v->mode = (v->mode & ~MODE_3D) | MODE_2D;
    });
}

Result Channel::getMode(Mode* mode) const {
    if (!mode) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE(*mode = v->mode);
}

// Null means the master group, so a used voice keeps a group to take its gain from.
Result Channel::setChannelGroup(ChannelGroup* group) {
    QX_WITH_VOICE(v->group = group ? group : system_->master_);
}

Result Channel::getChannelGroup(ChannelGroup** group) const {
    if (!group) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE(*group = v->group);
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance) {
    if (minDistance < 0.0f || maxDistance < minDistance) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE({
        v->minDistance = minDistance;
        v->maxDistance = maxDistance;
    });
}

Result Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance) const {
    QX_WITH_VOICE({
        if (minDistance) *minDistance = v->minDistance;
        if (maxDistance) *maxDistance = v->maxDistance;
    });
}

// Scales only the left/right panning in VoiceGains: at 0 a 3D voice sits in the centre but still
// fades with distance.
Result Channel::set3DPanLevel(float level) {
    if (level < 0.0f || level > 1.0f) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE(v->panLevel = level);
}

Result Channel::set3DSpread(float degrees) {
    if (degrees < 0.0f || degrees > 360.0f) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE(v->spread = degrees);
}

Result Channel::set3DDopplerLevel(float level) {
    if (level < 0.0f || level > 5.0f) return Result::ERR_INVALID_PARAM;
    QX_WITH_VOICE(v->doppler = level);
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity) {
    QX_WITH_VOICE({
        if (position) v->position3D = *position;
        if (velocity) v->velocity3D = *velocity;
    });
}

Result Channel::get3DAttributes(Vector* position, Vector* velocity) const {
    QX_WITH_VOICE({
        if (position) *position = v->position3D;
        if (velocity) *velocity = v->velocity3D;
    });
}

Result Channel::isPlaying(bool* playing) const {
    if (!playing) return Result::ERR_INVALID_PARAM;
    *playing = false;
    // The flag was cleared first, so a stale channel reads false along with the error. A paused
    // voice still holds its slot and counts as playing.
    QX_WITH_VOICE(*playing = true);
}

Result Channel::getPosition(uint32_t* ms) const {
    if (!ms) return Result::ERR_INVALID_PARAM;
    // Frame 66150 gives 66150 * 1000 / 44100 = 1500 ms. The product is 64-bit because 32 bits
    // would wrap after about 97 seconds.
    QX_WITH_VOICE(*ms = static_cast<uint32_t>(uint64_t(v->position) * 1000 / kMixRate));
}

Result Channel::getAudibility(float* left, float* right) const {
    float l = 0.0f, r = 0.0f;
    QX_WITH_VOICE({
        system_->VoiceGains(*v, &l, &r);
        if (left) *left = l;
        if (right) *right = r;
    });
}

#undef QX_WITH_VOICE

}  // namespace platform::sound
