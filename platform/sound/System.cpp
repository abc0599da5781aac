/*
 * Mixes a fixed set of voice slots into stereo float frames, either pulled by the audio device's
 * thread through Mix or driven by the clock in update() when there is no device. One mutex guards
 * the voices, groups, sounds and settings; the Locked methods, FindVoice, FreeVoice and VoiceGains
 * expect it to be held already. init() makes the slots, createSound() decodes files, and
 * playSound() fills a slot and returns a Channel carrying its generation. Freeing a slot raises
 * that generation, which is how old Channels are recognised.
 */
#include "platform/sound/System.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "platform/system/Clock.h"

namespace platform::sound {

namespace {
constexpr int32_t kMaxChannels = 4093;
}

Result System::Create(System** system) {
    if (!system) return Result::ERR_INVALID_PARAM;
    auto* s = new System();
    // The master group exists from the start and has no parent, so EffectiveGain's walk up the
    // groups ends there.
    s->master_ = new ChannelGroup(s, "master", nullptr);
    s->clock_ = [] { return sys::timeGetTime(); };
    // When this variable is set, playSound appends the name of each sound it starts to that file.
    if (const char* record = std::getenv("QX_SOUND_RECORD")) s->recordPath_ = record;
    *system = s;
    return Result::OK;
}

// Sounds and groups the caller did not release are deleted here, so pointers to them end with the
// system.
System::~System() {
    for (Sound* s : sounds_) delete s;
    for (ChannelGroup* g : groups_) delete g;
    delete master_;
}

Result System::release() {
    // Closing stops the device thread, which would otherwise mix from a deleted system.
    close();
    delete this;
    return Result::OK;
}

Result System::getVersion(uint32_t* version) const {
    if (!version) return Result::ERR_INVALID_PARAM;
    *version = kVersion;
    return Result::OK;
}

Result System::setOutput(OutputType output) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initialised_) return Result::ERR_INITIALIZED;
    outputType_ = output;
    return Result::OK;
}

Result System::getOutput(OutputType* output) const {
    if (!output) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(mutex_);
    *output = outputType_;
    return Result::OK;
}

Result System::getNumDrivers(int32_t* count) const {
    if (!count) return Result::ERR_INVALID_PARAM;
    *count = 1;
    return Result::OK;
}

Result System::getDriverCaps(int32_t driver, uint32_t* caps, int32_t* minFrequency, int32_t* maxFrequency,
                             SpeakerMode* speakerMode) const {
    if (driver != 0) return Result::ERR_INVALID_PARAM;
    // Everything is mixed in software; the device is SDL's.
    if (caps) *caps = CAPS_NONE;
    if (minFrequency) *minFrequency = 8000;
    if (maxFrequency) *maxFrequency = 48000;
    if (speakerMode) *speakerMode = SpeakerMode::STEREO;
    return Result::OK;
}

Result System::setSpeakerMode(SpeakerMode mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initialised_) return Result::ERR_INITIALIZED;
    speakerMode_ = mode;
    return Result::OK;
}

Result System::setDSPBufferSize(uint32_t bufferLength, int32_t bufferCount) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initialised_) return Result::ERR_INITIALIZED;
    if (bufferLength == 0 || bufferCount < 2) return Result::ERR_INVALID_PARAM;
    dspBufferLength_ = bufferLength;
    dspBufferCount_ = bufferCount;
    return Result::OK;
}

Result System::setSoftwareChannels(int32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initialised_) return Result::ERR_INITIALIZED;
    if (count < 0 || count > kMaxChannels) return Result::ERR_INVALID_PARAM;
    softwareChannels_ = count;
    return Result::OK;
}

// Makes the voice slots, then opens the output, then marks the system ready. The second and third
// arguments are ignored.
Result System::init(int32_t maxChannels, uint32_t, void*) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (initialised_) return Result::ERR_INITIALIZED;
        if (maxChannels < 1 || maxChannels > kMaxChannels) return Result::ERR_INVALID_PARAM;
        // The slots must exist before the device opens, since its thread may call Mix at once;
        // unused slots give silence.
        voices_.assign(static_cast<size_t>(maxChannels), Voice{});
        lastUpdateMs_ = clock_();
        frameRemainder_ = 0;
    }
    std::unique_ptr<AudioOutput> output;
    if (outputType_ == OutputType::AUTODETECT) {
        // Opened without the lock held: the device's thread takes it to pull the mix.
        std::string error;
        output = OpenSdlMixerOutput(*this, &error);
        if (!output) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Undone so that init can be tried again, for instance with NOSOUND.
            voices_.clear();
            return Result::ERR_OUTPUT_INIT;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    output_ = std::move(output);
    initialised_ = true;
    return Result::OK;
}

Result System::close() {
    std::unique_ptr<AudioOutput> output;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taken out under the lock but destroyed outside it: closing the device waits for its
        // thread, which may itself be waiting for this mutex in Mix.
        output = std::move(output_);
    }
    // The device stops (and its thread with it) before the channels go.
    output.reset();
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
    return Result::OK;
}

// Frees the voices and marks the system uninitialised. Sounds and groups stay until they are
// released or the system is deleted.
void System::CloseLocked() {
    for (Voice& v : voices_)
        if (v.used) FreeVoice(v);
    voices_.clear();
    initialised_ = false;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
    if (distanceFactor <= 0.0f || rolloffScale < 0.0f || dopplerScale < 0.0f) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(mutex_);
    dopplerScale_ = dopplerScale;
    distanceFactor_ = distanceFactor;
    rolloffScale_ = rolloffScale;
    return Result::OK;
}

Result System::getMasterChannelGroup(ChannelGroup** group) {
    if (!group) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_) return Result::ERR_UNINITIALIZED;
    *group = master_;
    return Result::OK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group) {
    if (!group) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_) return Result::ERR_UNINITIALIZED;
    // New groups are direct children of the master; a null name becomes an empty one.
    auto* g = new ChannelGroup(this, name ? name : "", master_);
    groups_.push_back(g);
    *group = g;
    return Result::OK;
}

Result System::createSound(const char* path, Mode mode, const void* extraInfo, Sound** sound) {
    if (!sound) return Result::ERR_INVALID_PARAM;
    *sound = nullptr;
    // Extra creation data is not supported, so passing it is an error.
    if (!path || extraInfo) return Result::ERR_INVALID_PARAM;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!initialised_) return Result::ERR_UNINITIALIZED;
    }
    auto samples = std::make_shared<SampleData>();
    // Decoded without the lock, so that reading a long file does not hold up the device's thread.
    const Result r = DecodeSoundFile(path, *samples);
    if (r != Result::OK) return r;
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string file = path;
    const size_t slash = file.find_last_of('/');
    // Keeps what follows the last slash: "sfx/hit.ogg" is stored as "hit.ogg".
    auto* s = new Sound(this, std::move(samples), mode, slash == std::string::npos ? file : file.substr(slash + 1));
    sounds_.push_back(s);
    *sound = s;
    return Result::OK;
}

// Picks a slot, ends what it was playing and starts the sound there in the master group. With
// CHANNEL_FREE the first unused slot is taken, else one is stolen; an explicit index takes that
// slot even when it is busy.
Result System::playSound(int32_t channelIndex, Sound* sound, bool paused, Channel* channel) {
    if (!sound || !channel) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_) return Result::ERR_UNINITIALIZED;
    // Only the pointer is compared, so a released sound is refused without being read.
    if (std::find(sounds_.begin(), sounds_.end(), sound) == sounds_.end()) return Result::ERR_INVALID_PARAM;
    Voice* slot = nullptr;
    if (channelIndex == CHANNEL_FREE) {
        for (Voice& v : voices_)
            if (!v.used) {
                slot = &v;
                break;
            }
        // A higher number is less important: with priorities 128, 200, 200 started in that order,
        // the second is stolen.
        if (!slot) {
            // Steal the least important channel; among equals the oldest.
            for (Voice& v : voices_)
                if (!slot || v.priority > slot->priority ||
                    (v.priority == slot->priority && v.startOrder < slot->startOrder))
                    slot = &v;
        }
    } else if (channelIndex >= 0 && static_cast<size_t>(channelIndex) < voices_.size()) {
        slot = &voices_[static_cast<size_t>(channelIndex)];
    } else {
        return Result::ERR_INVALID_PARAM;
    }
    if (!slot) return Result::ERR_CHANNEL_ALLOC;
    // Freeing raises the generation, so Channels of the interrupted sound go stale.
    if (slot->used) FreeVoice(*slot);
    // Carried over the reset below; a generation starting afresh could match an old Channel again.
    const uint32_t generation = slot->generation;
    *slot = Voice{};
    slot->generation = generation;
    slot->used = true;
    // Grows with every play, so the smallest value among the voices is the oldest.
    slot->startOrder = ++playCounter_;
    // The voice shares the samples instead of copying them.
    slot->samples = sound->samples_;
    slot->sound = sound;
    slot->paused = paused;
    slot->mode = sound->mode_;
    slot->group = master_;
    *channel = Channel(this, static_cast<int32_t>(slot - voices_.data()), generation);
    // Opened and closed for each sound, so a line is written out as soon as the sound starts.
    if (!recordPath_.empty()) std::ofstream(recordPath_, std::ios::app) << sound->name_ << '\n';
    return Result::OK;
}

Result System::set3DListenerAttributes(int32_t listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up) {
    if (listener != 0) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(mutex_);
    if (position) listenerPosition_ = *position;
    if (velocity) listenerVelocity_ = *velocity;
    if (forward) listenerForward_ = *forward;
    if (up) listenerUp_ = *up;
    return Result::OK;
}

// Without a device, turns the time since the last call into frames and moves the voices on by that
// many.
Result System::update() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_) return Result::ERR_UNINITIALIZED;
    if (output_) return Result::OK;  // the device's thread advances the channels
    const uint32_t now = clock_();
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFFB to 5 is 10 ms.
    const uint32_t elapsed = now - lastUpdateMs_;
    lastUpdateMs_ = now;
    // The remainder carries the fraction of a frame: 16 ms give 705600 / 1000 = 705 frames and 600
    // left over, the next 16 ms give 706. Dropping it would let sounds run slow.
    const uint64_t scaled = uint64_t(elapsed) * kMixRate + frameRemainder_;
    size_t frames = static_cast<size_t>(scaled / 1000);
    frameRemainder_ = scaled % 1000;
    // Mixing moves the voices itself, so only one of the two paths may run per update.
    if (!capture_) {
        AdvanceLocked(frames);
        return Result::OK;
    }
    constexpr size_t kChunk = 4096;
    scratch_.resize(kChunk * kMixChannels);
    while (frames > 0) {
        // Mixed in pieces, so the scratch buffer stays the same size however long the gap was.
        const size_t n = std::min(frames, kChunk);
        MixLocked(scratch_.data(), n);
        captured_.insert(captured_.end(), scratch_.begin(), scratch_.begin() + n * kMixChannels);
        frames -= n;
    }
    return Result::OK;
}

Result System::getChannelsPlaying(int32_t* count) const {
    if (!count) return Result::ERR_INVALID_PARAM;
    std::lock_guard<std::mutex> lock(mutex_);
    *count = static_cast<int32_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.used; }));
    return Result::OK;
}

void System::SetClock(std::function<uint32_t()> clock) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = clock ? std::move(clock) : std::function<uint32_t()>([] { return sys::timeGetTime(); });
    // The new clock may count from another zero; restarting here keeps the next update from seeing
    // a jump.
    lastUpdateMs_ = clock_();
    frameRemainder_ = 0;
}

void System::SetCapture(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    capture_ = on;
    // Turning capture off discards what was gathered, so call TakeCapture first.
    if (!on) captured_.clear();
}

std::vector<float> System::TakeCapture() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Hands over the interleaved frames and leaves an empty buffer; capture goes on if it was on.
    return std::exchange(captured_, {});
}

void System::Mix(float* out, size_t frames) {
    // The device's entry point takes the lock; update() already holds it and calls MixLocked
    // directly, because std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(mutex_);
    MixLocked(out, frames);
}

std::string System::OutputDriverName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_ ? output_->DriverName() : std::string();
}

// Null for an index out of range, a free slot or an older generation. The pointer may be used only
// while the lock is held, since close() empties the vector.
System::Voice* System::FindVoice(int32_t index, uint32_t generation) {
    if (index < 0 || static_cast<size_t>(index) >= voices_.size()) return nullptr;
    Voice& v = voices_[static_cast<size_t>(index)];
    return v.used && v.generation == generation ? &v : nullptr;
}

const System::Voice* System::FindVoice(int32_t index, uint32_t generation) const {
    // The cast lets both versions share one check; the lookup changes nothing.
    return const_cast<System*>(this)->FindVoice(index, generation);
}

// The slot stays in the vector, so loops over the voices may free one as they go.
void System::FreeVoice(Voice& voice) {
    voice.used = false;
    ++voice.generation;
    voice.samples.reset();
    voice.sound = nullptr;
}

// Computes the two factors a voice is mixed with: its volume times the group's gain and, for 3D
// voices, roll-off and panning. Paused voices get their gains as well.
void System::VoiceGains(const Voice& v, float* left, float* right) const {
    float gain = v.volume * (v.group ? v.group->EffectiveGain() : 1.0f);
    float pan = 0.0f;
    if (v.mode & MODE_3D) {
        const float dx = v.position3D.x - listenerPosition_.x, dy = v.position3D.y - listenerPosition_.y,
                    dz = v.position3D.z - listenerPosition_.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz) / distanceFactor_;
        // Inverse roll-off: full gain within the minimum distance, no further fall beyond the
        // maximum.
        const float d = std::min(distance, v.maxDistance);
        // With a minimum of 1 and a roll-off scale of 1, distance 4 gives 1 / (1 + 3) = 0.25.
        if (d > v.minDistance) gain *= v.minDistance / (v.minDistance + rolloffScale_ * (d - v.minDistance));
        // At the listener's own position there is no direction, and the pan formula would divide
        // by zero.
        if (distance > 0.0f) {
            // Right = up x forward; a spread of 360 degrees leaves no direction.
            const Vector& f = listenerForward_;
            const Vector& u = listenerUp_;
            // With forward (0,0,1) and up (0,1,0) this gives (1,0,0), so +x is to the right.
            const float rx = u.y * f.z - u.z * f.y, ry = u.z * f.x - u.x * f.z, rz = u.x * f.y - u.y * f.x;
            const float rl = std::sqrt(rx * rx + ry * ry + rz * rz);
            // The cosine of the angle to the right axis; multiplying by distanceFactor_ restores
            // the unscaled length. An offset of (3,0,4) gives 3 / 5 = 0.6, so left is scaled by
            // 0.4 and right stays full. If forward and up are parallel, rl is 0 and the voice
            // stays centred.
            if (rl > 0.0f) pan = (dx * rx + dy * ry + dz * rz) / (rl * distance * distanceFactor_);
            // A spread of 180 degrees halves the pan, from 0.6 to 0.3.
            pan *= std::clamp(1.0f - v.spread / 360.0f, 0.0f, 1.0f) * std::clamp(v.panLevel, 0.0f, 1.0f);
            pan = std::clamp(pan, -1.0f, 1.0f);
        }
    }
    *left = gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
    *right = gain * (pan < 0.0f ? 1.0f + pan : 1.0f);
}

// Adds the playing voices into out and moves each on by the frames it gave. The sums are not
// clamped here.
void System::MixLocked(float* out, size_t frames) {
    // Cleared first because voices are added in, and so that no voices means silence.
    std::fill(out, out + frames * kMixChannels, 0.0f);
    for (Voice& v : voices_) {
        // A paused voice keeps its slot and position.
        if (!v.used || v.paused) continue;
        const size_t n = v.samples ? v.samples->FrameCount() : 0;
        // A voice without frames ends at once; looping over nothing would read outside the
        // samples.
        if (n == 0) {
            FreeVoice(v);
            continue;
        }
        float gl, gr;
        // Worked out once per block, so changes to volume or position are heard from the next
        // block.
        VoiceGains(v, &gl, &gr);
        const float* src = v.samples->frames.data();
        for (size_t i = 0; i < frames; ++i) {
            if (v.position >= n) {
                // The loop bit is read when the end is reached, so clearing it during play lets
                // the sound finish its current pass.
                if (!(v.mode & MODE_LOOP_NORMAL)) {
                    FreeVoice(v);
                    // The slot has given up its samples, so src must not be read any further.
                    break;
                }
                v.position = 0;
            }
            out[2 * i] += src[2 * v.position] * gl;
            out[2 * i + 1] += src[2 * v.position + 1] * gr;
            ++v.position;
        }
        // A sound whose last frame fell exactly at the block's end is freed now and not one block
        // later. The used test skips a voice already freed in the loop.
        if (v.used && v.position >= n && !(v.mode & MODE_LOOP_NORMAL)) FreeVoice(v);
    }
}

// Moves the voices as MixLocked would, without producing samples.
void System::AdvanceLocked(size_t frames) {
    for (Voice& v : voices_) {
        if (!v.used || v.paused) continue;
        const size_t n = v.samples ? v.samples->FrameCount() : 0;
        if (n == 0) {
            FreeVoice(v);
            continue;
        }
        v.position += frames;
        // Past the end, a loop keeps the overshoot: with 1000 frames, 900 + 705 = 1605 continues
        // at 605.
        if (v.position < n) continue;
        if (v.mode & MODE_LOOP_NORMAL)
            v.position %= n;
        else
            FreeVoice(v);
    }
}

// Sound::release relies on this to leave no voice pointing at the sound it deletes.
void System::StopSoundLocked(const Sound* sound) {
    for (Voice& v : voices_)
        if (v.used && v.sound == sound) FreeVoice(v);
}

// Free slots are checked too, since FreeVoice leaves their group pointer in place.
void System::ReleaseGroupLocked(ChannelGroup* group) {
    for (Voice& v : voices_)
        if (v.group == group) v.group = master_;
    groups_.erase(std::remove(groups_.begin(), groups_.end(), group), groups_.end());
}

}  // namespace platform::sound
