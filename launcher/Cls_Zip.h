// Turns a file into a QRX file and back (see QrxCodec.h), file to file, through a temporary
// file beside the output (output + ".tmp") that replaces the output only when the run succeeds.
// Failures are reported only through a false result; the output file is then left as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class Cls_Zip {
public:
    // Runs Compress when IsCompress is true, else Decompress; the result is dropped.
    void BeginProcss();

    int16_t CompressLevel() const { return static_cast<int16_t>(level_ / 16); }
    void SetCompressLevel(int16_t v);  // kept, not used by the codec; overflow: error 6

    bool IsCompress() const { return compress_; }
    void SetIsCompress(bool v) { compress_ = v; }

    void SetCancelProcss(bool v) { cancel_ = !v; }

    // File names are paths of this machine; an empty output name means the input itself.
    const std::string& InputFileName() const { return input_; }
    void SetInputFileName(std::string v) { input_ = std::move(v); }
    const std::string& OutputFileName() const { return output_; }
    void SetOutputFileName(std::string v) { output_ = std::move(v); }

    // Input of 100 bytes or more that does not begin with "QRX" -> QRX file.
    bool Compress();
    // QRX file -> the bytes it holds.
    bool Decompress();

    // The fraction of the work done (0 to 1), raised every 4096 bytes and with 1 at the end.
    std::function<void(float& fraction)> FileProgress;
    // Part of the interface; nothing raises it.
    std::function<void(int number, const std::string& description)> ProcssError;

    static constexpr int64_t kMinInput = 100;

private:
    bool Prepare(std::string& tmp);
    bool Finish(const std::string& tmp);
    void Progress(double fraction);

    std::string input_, output_;
    int32_t level_ = 0;
    bool cancel_ = true;
    bool compress_ = false;
};
