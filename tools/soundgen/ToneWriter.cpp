/*
 * Computes a tone as floating-point samples and stores it as Ogg Vorbis or as 16-bit WAVE. Both
 * writers open their output first, then take the same interleaved buffer from MakeTone, so the two
 * formats carry the same sound. The Vorbis path passes samples through the encoder's block, packet
 * and page stages, while the WAVE path writes a header and then the rounded samples. A failed
 * write stops further output and makes the writer return false; the file begun by then is not
 * removed.
 */
#include "tools/soundgen/ToneWriter.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace qxtools {

std::vector<float> MakeTone(const ToneSpec& spec) {
    // The product is taken in 64 bits because milliseconds times rate can pass 32 bits. With 300
    // ms at 44100 Hz this gives 13230 frames, and a 10 ms fade gives 441.
    const size_t frames = static_cast<size_t>(uint64_t(spec.durationMs) * spec.rate / 1000);
    const size_t fade = static_cast<size_t>(uint64_t(spec.fadeMs) * spec.rate / 1000);
    std::vector<float> out(frames * spec.channels);
    // Sharing the amplitude among the sines keeps their sum within it even when all of them peak
    // together. With no frequencies the weight is 0, which avoids a division by zero and yields
    // silence of the full length.
    const double weight = spec.frequencies.empty() ? 0.0 : spec.amplitude / spec.frequencies.size();
    for (size_t i = 0; i < frames; ++i) {
        double s = 0.0;
        for (double f : spec.frequencies) s += std::sin(2.0 * M_PI * f * double(i) / spec.rate);
        double env = 1.0;
        if (fade > 0 && i < fade) env = double(i) / fade;
        // The fade out ends at exactly 0 on the last frame. With 13230 frames and a fade of 441,
        // frame 12789 gets 440/441 and frame 13229 gets 0. Taking the minimum lets the lower ramp
        // win when a tone is so short that the two fades overlap.
        if (fade > 0 && frames - i <= fade) env = std::min(env, double(frames - i - 1) / fade);
        for (int c = 0; c < spec.channels; ++c) out[i * spec.channels + c] = static_cast<float>(s * weight * env);
    }
    return out;
}

namespace {
struct FileCloser {
    // unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool WritePage(FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, page.header_len, f) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, page.body_len, f) == size_t(page.body_len);
}
}  // namespace

bool WriteOggVorbis(const std::string& path, const ToneSpec& spec) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    const std::vector<float> pcm = MakeTone(spec);
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Variable bit rate at quality 0.4. The info structure has to be cleared even when this setup
    // fails.
    if (vorbis_encode_init_vbr(&vi, spec.channels, spec.rate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x51584f47);  // a fixed serial number: the same file every build
    ogg_packet header, comments, codebooks;
    // A Vorbis stream must begin with these three header packets in this order. Flushing them
    // afterwards closes their last page, so that audio data starts on a page of its own.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    bool ok = true;
    while (ok && ogg_stream_flush(&os, &page) != 0) ok = WritePage(f.get(), page);
    const size_t frames = pcm.size() / spec.channels;
    size_t done = 0;
    bool eos = false;
    while (ok && !eos) {
        // Feeds at most 1024 frames a round. Once all are handed over n is 0, which is reported to
        // the encoder as the end of the input, so that it releases its remaining blocks and marks
        // the last packet.
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            // The encoder wants one array per channel, so the interleaved samples are separated
            // here.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < spec.channels; ++c) buffer[c][i] = pcm[(done + i) * spec.channels + c];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        // One round of input may complete no block or several, so each stage is drained before
        // more samples go in: blocks into packets, packets into pages.
        while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ok && ogg_stream_pageout(&os, &page) != 0) {
                    ok = WritePage(f.get(), page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // If the end of the input produced no page with the end mark, whatever is still buffered
        // is forced out and the loop ends here.
        if (n == 0 && !eos) {
            while (ok && ogg_stream_flush(&os, &page) != 0) ok = WritePage(f.get(), page);
            eos = true;
        }
    }
    // Reached after success and failure alike. The structures are released in reverse order of
    // their setup, with the info last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return ok;
}

bool WriteWave16(const std::string& path, const ToneSpec& spec) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    const std::vector<float> pcm = MakeTone(spec);
    // Two bytes a sample: 13230 stereo frames are 26460 samples, or 52920 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    auto u32 = [&](uint32_t v) {
        const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        return std::fwrite(b, 1, 4, f.get()) == 4;
    };
    auto u16 = [&](uint32_t v) {
        const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
        return std::fwrite(b, 1, 2, f.get()) == 2;
    };
    // The RIFF size leaves out its own first 8 bytes, hence 36 plus the data for a header of 44.
    // Format 1 is plain PCM. For 44100 Hz stereo the byte rate is 176400 and a frame takes 4
    // bytes.
    bool ok = std::fwrite("RIFF", 1, 4, f.get()) == 4 && u32(36 + dataBytes) &&
              std::fwrite("WAVEfmt ", 1, 8, f.get()) == 8 && u32(16) && u16(1) && u16(spec.channels) &&
              u32(spec.rate) && u32(spec.rate * spec.channels * 2) && u16(spec.channels * 2) && u16(16) &&
              std::fwrite("data", 1, 4, f.get()) == 4 && u32(dataBytes);
    for (size_t i = 0; ok && i < pcm.size(); ++i) {
        // Clamping comes before scaling, so the result fits 16 bits: 1.0 becomes 32767, -1.0
        // becomes -32767 and 0.5 becomes 16384.
        const double s = std::max(-1.0, std::min(1.0, double(pcm[i])));
        ok = u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0))));
    }
    return ok;
}

}  // namespace qxtools
