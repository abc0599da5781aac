// A sound loaded from a file: its samples in the mix format and its mode (loop, 2D/3D).
// Made by System::createSound, given back with release(), which stops the channels playing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/SampleDecoder.h"
#include "platform/sound/SoundTypes.h"

namespace platform::sound {

class System;

class Sound {
public:
    Result setMode(Mode mode);
    Result getMode(Mode* mode) const;
    // Length in milliseconds.
    Result getLength(uint32_t* ms) const;
    Result release();

    // The decoded samples (shared with the channels that play them).
    const std::shared_ptr<const SampleData>& Samples() const { return samples_; }
    // The file's name without its folder, as given to createSound.
    const std::string& Name() const { return name_; }

private:
    friend class System;
    Sound(System* system, std::shared_ptr<const SampleData> samples, Mode mode, std::string name)
        : system_(system), samples_(std::move(samples)), mode_(mode), name_(std::move(name)) {}
    ~Sound() = default;

    System* system_;
    std::shared_ptr<const SampleData> samples_;
    Mode mode_;
    std::string name_;
};

}  // namespace platform::sound
