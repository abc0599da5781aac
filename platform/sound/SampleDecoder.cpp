/*
 * Turns the bytes of a sound file into interleaved stereo floats at the mix rate. The first bytes
 * pick the Vorbis or the WAVE path; each decodes to PCM in the file's own rate and channel count
 * and passes it to ConvertToMix. There SDL changes the sample format and channels, and Resample
 * changes the rate last. There is no shared state, so decoding needs no lock.
 */
#include "platform/sound/SampleDecoder.h"

#include "platform/system/Files.h"

#include <SDL.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::sound {

namespace {

// Linear interpolation from `rate` to the mix rate; the last frame is held at the end.
void Resample(std::vector<float>& frames, int rate) {
    const size_t in = frames.size() / kMixChannels;
    if (rate == kMixRate || in == 0) return;
    // 100 frames at 22050 Hz become 200. The product is 64-bit so that long sounds do not overflow
    // where size_t is narrower.
    const size_t n = static_cast<size_t>(uint64_t(in) * kMixRate / rate);
    std::vector<float> out(n * kMixChannels);
    for (size_t i = 0; i < n; ++i) {
        const double at = double(i) * rate / kMixRate;
        // Output frame 3 of a 22050 Hz sound lies at 1.5: halfway between input frames 1 and 2.
        // The min keeps b on the last input frame.
        const size_t a = static_cast<size_t>(at), b = std::min(a + 1, in - 1);
        const float t = static_cast<float>(at - double(a));
        for (int c = 0; c < kMixChannels; ++c)
            out[i * kMixChannels + c] = frames[a * kMixChannels + c] * (1.0f - t) + frames[b * kMixChannels + c] * t;
    }
    frames.swap(out);
}

// Any PCM in an SDL audio format to the mix format (no device needed): SDL converts the sample
// format and the channels, the rate is ours (SDL's stream loses the tail when it resamples).
bool ConvertToMix(SDL_AudioFormat format, int channels, int rate, const void* data, size_t bytes, SampleData& out) {
    // The bounds come from file headers; they also keep a zero or negative rate out of the
    // division in Resample.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return false;
    // Input and output rates are the same, so SDL leaves the rate alone.
    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                                                 kMixChannels, rate);
    if (!stream) return false;
    // The flush makes the stream hand over what it still buffers; it must come before the reads.
    bool ok = SDL_AudioStreamPut(stream, data, static_cast<int>(bytes)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    out.frames.clear();
    std::vector<float> chunk(4096);
    while (ok) {
        const int got = SDL_AudioStreamGet(stream, chunk.data(), static_cast<int>(chunk.size() * sizeof(float)));
        if (got < 0) ok = false;
        // 0 means the stream is drained, a negative value an error; both end the loop.
        if (got <= 0) break;
        out.frames.insert(out.frames.end(), chunk.begin(), chunk.begin() + got / sizeof(float));
    }
    // Drops a trailing half frame, so that left and right stay paired.
    out.frames.resize(out.frames.size() / kMixChannels * kMixChannels);
    SDL_FreeAudioStream(stream);
    if (ok) Resample(out.frames, rate);
    return ok;
}

// A read position over bytes owned by the caller, which must stay alive until ov_clear. pos never
// exceeds size, so size - pos cannot wrap.
struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

// Follows fread: copies no more than what is left and returns the count of whole items, 0 at the
// end. The size test guards the division.
size_t ReadMem(void* ptr, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    const size_t want = size * count, left = r->size - r->pos, n = want < left ? want : left;
    std::memcpy(ptr, r->data + r->pos, n);
    r->pos += n;
    return n / size;
}

int SeekMem(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->pos) : ogg_int64_t(r->size);
    const ogg_int64_t to = base + offset;
    // Standing exactly at the end is allowed, since vorbisfile seeks there to find the length. A
    // refused seek leaves the position as it was.
    if (to < 0 || to > ogg_int64_t(r->size)) return -1;
    r->pos = static_cast<size_t>(to);
    return 0;
}

long TellMem(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->pos); }

Result DecodeVorbis(const std::vector<unsigned char>& bytes, SampleData& out) {
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    // No close callback: the bytes are not the decoder's to free.
    ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return Result::ERR_FORMAT;
    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info ? info->channels : 0;
    const int rate = info ? static_cast<int>(info->rate) : 0;
    std::vector<float> pcm;
    bool ok = info != nullptr;
    while (ok) {
        float** planes = nullptr;
        int section = 0;
        const long n = ov_read_float(&file, &planes, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            if (n == OV_HOLE) continue;  // a gap in the data: go on with what follows
            ok = false;
            break;
        }
        const vorbis_info* now = ov_info(&file, section);
        // A file may chain several streams; one with another channel count would break the
        // interleaving of pcm, so the file is refused.
        if (!now || now->channels != channels) {
            ok = false;
            break;
        }
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) pcm.push_back(planes[c][i]);
    }
    ov_clear(&file);
    if (!ok) return Result::ERR_FORMAT;
    // A stream with headers but no samples is a valid, empty sound.
    if (pcm.empty()) {
        out.frames.clear();
        return Result::OK;
    }
    return ConvertToMix(AUDIO_F32SYS, channels, rate, pcm.data(), pcm.size() * sizeof(float), out) ? Result::OK
                                                                                                    : Result::ERR_FORMAT;
}

// Every chunk after the RIFF header must lie within the file: SDL takes a chunk's declared
// length for the memory it asks, so a few bytes could otherwise claim gigabytes.
bool WaveChunksFit(const std::vector<unsigned char>& bytes) {
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        // The length is little-endian: bytes 10 27 00 00 (hex) mean 10000.
        const uint32_t size = uint32_t(bytes[pos + 4]) | uint32_t(bytes[pos + 5]) << 8 |
                              uint32_t(bytes[pos + 6]) << 16 | uint32_t(bytes[pos + 7]) << 24;
        // The loop condition guarantees pos + 8 <= size, so this subtraction cannot wrap.
        if (size > bytes.size() - pos - 8) return false;
        // Chunks are padded to an even length: a 5-byte chunk moves pos by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1u);
    }
    return true;
}

Result DecodeWave(const std::vector<unsigned char>& bytes, SampleData& out) {
    if (!WaveChunksFit(bytes)) return Result::ERR_FORMAT;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return Result::ERR_FORMAT;
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw on success and on failure, so it is not freed here.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) return Result::ERR_FORMAT;
    const bool ok = length == 0 || ConvertToMix(spec.format, spec.channels, spec.freq, buffer, length, out);
    if (length == 0) out.frames.clear();
    // The buffer is SDL's own and is freed only after the conversion has read it.
    SDL_FreeWAV(buffer);
    return ok ? Result::OK : Result::ERR_FORMAT;
}

}  // namespace

Result DecodeSoundBytes(const std::vector<unsigned char>& bytes, SampleData& out) {
    // Cleared up front, so unrecognised bytes leave no samples of an earlier decode behind.
    out.frames.clear();
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeVorbis(bytes, out);
    // Bytes 4 to 7 hold the RIFF length and are skipped; the size test comes first so that memcmp
    // stays inside the buffer.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return DecodeWave(bytes, out);
    return Result::ERR_FORMAT;
}

Result DecodeSoundFile(const std::string& path, SampleData& out) {
    std::ifstream in(sys::ResolvePath(path), std::ios::binary);
    if (!in) return Result::ERR_FILE_NOTFOUND;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Result::ERR_FILE_NOTFOUND;
    return DecodeSoundBytes(bytes, out);
}

}  // namespace platform::sound
