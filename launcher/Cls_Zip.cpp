/*
 * Converts a file to QRX form or back by streaming it through the codec into a temporary file.
 * Compress and Decompress share one frame: Prepare settles the names and clears a leftover
 * temporary file, the method fills that file and judges the outcome, and Finish renames it over
 * the output. Because the output is not touched before that rename, input and output may be the
 * same file. The names must be set before a run.
 */
#include "launcher/Cls_Zip.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "launcher/QrxCodec.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/FileOps.h"

void Cls_Zip::BeginProcss() {
    if (compress_) {
        Compress();
    } else {
        Decompress();
    }
}

void Cls_Zip::SetCompressLevel(int16_t v) {
    // Computed in 32 bits so the range check sees the true product: 2047 gives 32752 and is kept,
    // 2048 gives 32768 and throws. Negative products within range become 0.
    const int32_t level = int32_t{v} * 16;
    if (level > INT16_MAX || level < INT16_MIN) {
        throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
    }
    level_ = level < 0 ? 0 : level;
}

void Cls_Zip::Progress(double fraction) {
    if (!FileProgress) return;
    // The handler takes a non-const reference, so it gets a local copy; whatever it writes there
    // is dropped.
    float f = static_cast<float>(fraction);
    FileProgress(f);
}

bool Cls_Zip::Prepare(std::string& tmp) {
    if (input_.empty() || !platform::sys::IsRegularFile(input_)) return false;
    if (output_.empty()) output_ = input_;
    tmp = output_ + ".tmp";
    if (platform::sys::PathExists(tmp) && !platform::sys::DeleteFile(tmp)) return false;
    return true;
}

bool Cls_Zip::Finish(const std::string& tmp) {
    // Renaming over the output replaces it in one step.
    if (!platform::sys::MoveFileReplace(tmp, output_)) {
        platform::sys::DeleteFile(tmp);
        return false;
    }
    Progress(1.0);
    return true;
}

bool Cls_Zip::Decompress() {
    std::string tmp;
    if (!Prepare(tmp)) return false;
    bool ok = false;
    {
        std::ifstream in(input_, std::ios::binary | std::ios::ate);
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (in && out) {
            const std::streamoff fileLength = in.tellg();
            in.seekg(0);
            char head[qrx::kHeadSize];
            in.read(head, sizeof head);
            int32_t length = 0;
            if (in.gcount() == static_cast<std::streamsize>(sizeof head) &&
                qrx::ReadHead(std::string_view(head, sizeof head), length) == qrx::HeadCheck::Ok) {
                auto decoder = std::make_unique<qrx::Decoder>(static_cast<uint32_t>(length));
                auto block = std::make_unique_for_overwrite<char[]>(qrx::kBlockSize);
                std::string produced;
                uint32_t reported = 0;
                // The body is the file length minus the head's own size, from offset 12.
                uint64_t bodyLeft = qrx::BodyLength(std::string_view(head, sizeof head),
                                                    static_cast<uint64_t>(std::max<std::streamoff>(fileLength, 0)));
                // Ends when the decoder is done, a write fails, or the body or the input runs out;
                // only a decoder that is done counts as success below.
                while (!decoder->Done() && out && bodyLeft > 0) {
                    in.read(block.get(), static_cast<std::streamsize>(std::min<uint64_t>(bodyLeft, qrx::kBlockSize)));
                    const std::streamsize got = in.gcount();
                    if (got <= 0) break;
                    bodyLeft -= static_cast<uint64_t>(got);
                    decoder->Feed(reinterpret_cast<const uint8_t*>(block.get()), static_cast<size_t>(got), produced);
                    out.write(produced.data(), static_cast<std::streamsize>(produced.size()));
                    produced.clear();
                    // Whole 4096-byte steps are compared, so a block that takes the count from
                    // 4000 to 9000 (step 0 to 2) is reported once, as 9000.
                    if (decoder->Produced() / 4096 != reported / 4096) {
                        reported = decoder->Produced();
                        Progress(length ? double(reported) / length : 1.0);
                    }
                }
                out.flush();
                ok = decoder->Done() && out.good();
            }
        }
    }
    // The inner block has closed both streams by now, before the file is deleted or renamed.
    if (!ok) {
        platform::sys::DeleteFile(tmp);
        return false;
    }
    return Finish(tmp);
}

bool Cls_Zip::Compress() {
    std::string tmp;
    if (!Prepare(tmp)) return false;
    bool ok = false;
    {
        std::ifstream in(input_, std::ios::binary | std::ios::ate);
        if (!in) return false;
        const std::streamoff length = in.tellg();
        // A failed tellg gives -1 and is refused here too. The upper bound keeps the cast to the
        // head's 32-bit length exact.
        if (length < kMinInput || length > INT32_MAX) return false;
        in.seekg(0);
        char head[3] = {};
        in.read(head, 3);
        if (in.gcount() == 3 && std::string_view(head, 3) == "QRX") return false;
        in.seekg(0);
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        const std::string qhead = qrx::MakeHead(static_cast<int32_t>(length));
        out.write(qhead.data(), static_cast<std::streamsize>(qhead.size()));
        // The encoder pulls its input through this callback, which refers to the stream, so `in`
        // must outlive it.
        auto encoder = std::make_unique<qrx::Encoder>([&in](uint8_t* buffer, size_t size) {
            in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
            return static_cast<size_t>(in.gcount());
        });
        std::string body;
        uint64_t reported = 0;
        while (encoder->Step(body)) {
            out.write(body.data(), static_cast<std::streamsize>(body.size()));
            body.clear();
            if (encoder->BytesRead() / 4096 != reported / 4096) {
                reported = encoder->BytesRead();
                Progress(double(reported) / double(length));
            }
        }
        out.flush();
        // The head already states the length, so a run that read fewer bytes, as after a read
        // error, must not pass.
        ok = out.good() && encoder->BytesRead() == static_cast<uint64_t>(length);
    }
    if (!ok) {
        platform::sys::DeleteFile(tmp);
        return false;
    }
    return Finish(tmp);
}
