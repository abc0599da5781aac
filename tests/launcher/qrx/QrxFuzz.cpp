// Outside bytes as a QRX member: the decoder must refuse or expand them without reading or
// writing out of bounds, never produce more than the head's length, and a successful expansion
// must compress and expand back to itself. The body is the file's length minus the head's
// head size: the same file with a head size of 12 and its body cut to that length expands alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/QrxCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    int32_t length = 0;
    if (qrx::ReadHead(in, length) != qrx::HeadCheck::Ok) {
        std::string out;
        if (qrx::Expand(in, out)) std::abort();
        return 0;
    }
    std::string out;
    std::string cut(in.substr(0, qrx::kHeadSize + qrx::BodyLength(in, in.size())));
    cut[3] = static_cast<char>(qrx::kHeadSize);
    cut[4] = 0;
    std::string cutOut;
    const bool expanded = qrx::Expand(in, out);
    if (qrx::Expand(cut, cutOut) != expanded || (expanded && cutOut != out)) std::abort();
    if (!expanded) return 0;
    if (out.size() != static_cast<size_t>(length)) std::abort();
    std::string again;
    if (!qrx::Expand(qrx::Compress(out), again) || again != out) std::abort();
    return 0;
}
