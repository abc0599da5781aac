// What SDL's disk audio driver wrote: the device's 16-bit stereo stream read back as floats, and
// the span of it that is heard.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qxtest {

// The stream in `path` as floats (interleaved stereo), once `frames` frames were written; waits
// at most 20 seconds and then answers what is there.
inline std::vector<float> ReadDeviceStream(const std::string& path, size_t frames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<char> bytes;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() >= frames * 4) break;
        std::this_thread::yield();
    }
    std::vector<float> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int16_t s;
        std::memcpy(&s, &bytes[i * 2], 2);
        out[i] = s / 32767.0f;
    }
    return out;
}

// The first and last sample above 0.01 in size; {size, 0} when none is.
inline std::pair<size_t, size_t> AudibleRange(const std::vector<float>& samples) {
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 0.01f) {
            first = std::min(first, i);
            last = i;
        }
    return {first, last};
}

}  // namespace qxtest
