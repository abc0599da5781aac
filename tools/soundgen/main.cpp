// qx-soundgen: writes one synthesised tone.
//   qx-soundgen <out.ogg|out.qsd|out.wav> <duration ms> <amplitude 0..1> <Hz> [Hz ...]
// A name ending in ".wav" is written as 16-bit WAVE, anything else as Ogg Vorbis.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/soundgen/ToneWriter.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: qx-soundgen <out> <duration ms> <amplitude> <Hz> [Hz ...]\n");
        return 2;
    }
    qxtools::ToneSpec spec;
    const std::string out = argv[1];
    spec.durationMs = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    spec.amplitude = std::strtod(argv[3], nullptr);
    spec.frequencies.clear();
    for (int i = 4; i < argc; ++i) spec.frequencies.push_back(std::strtod(argv[i], nullptr));
    if (spec.durationMs == 0 || spec.durationMs > 60000 || !(spec.amplitude > 0.0 && spec.amplitude <= 1.0)) {
        std::fprintf(stderr, "qx-soundgen: duration 1..60000 ms and amplitude in (0, 1]\n");
        return 2;
    }
    const bool wave = out.size() >= 4 && out.compare(out.size() - 4, 4, ".wav") == 0;
    const bool ok = wave ? qxtools::WriteWave16(out, spec) : qxtools::WriteOggVorbis(out, spec);
    if (!ok) {
        std::fprintf(stderr, "qx-soundgen: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
