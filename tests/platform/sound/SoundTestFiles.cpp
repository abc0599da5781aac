/*
 * Writes generated tones or raw bytes into a temporary folder that lives as long as its SoundFiles
 * object, and measures the level and pitch of interleaved stereo floats.
 */
#include "tests/platform/sound/SoundTestFiles.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace qxtest {

SoundFiles::SoundFiles() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qxsound-XXXXXX").string();
    // mkdtemp fills in the X characters in place, hence the writable string. On failure the folder
    // stays empty and the destructor removes nothing.
    folder_ = mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
}

SoundFiles::~SoundFiles() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

std::string SoundFiles::Tone(const std::string& name, const qxtools::ToneSpec& spec) {
    const std::string path = folder_ + name;
    const bool wave = name.size() > 4 && name.substr(name.size() - 4) == ".wav";
    if (!(wave ? qxtools::WriteWave16(path, spec) : qxtools::WriteOggVorbis(path, spec))) return {};
    return path;
}

std::string SoundFiles::Bytes(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

float Peak(const std::vector<float>& stereo, int channel) {
    float peak = 0.0f;
    for (size_t i = static_cast<size_t>(channel); i < stereo.size(); i += 2) peak = std::max(peak, std::fabs(stereo[i]));
    return peak;
}

double ZeroCrossingHz(const std::vector<float>& stereo, int rate) {
    size_t first = 0, last = 0, count = 0;
    for (size_t i = 2; i < stereo.size(); i += 2) {
        if (stereo[i - 2] < 0.0f && stereo[i] >= 0.0f) {
            if (count == 0) first = i / 2;
            last = i / 2;
            ++count;
        }
    }
    // Fewer than two crossings bound no period. Otherwise n crossings span n - 1 periods: at
    // frames 100, 200 and 300 with rate 44100, 2 * 44100 / 200 = 441 Hz.
    if (count < 2) return 0.0;
    return double(count - 1) * rate / double(last - first);
}

}  // namespace qxtest
