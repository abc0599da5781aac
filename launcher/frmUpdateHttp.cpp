// The download channels: up to five connections ask for the same file, the first acceptable
// response head wins, the others are closed, and only the winner's body is kept (a descriptor
// in RecvBuffer, the package straight into its file).
#include <cstdio>
#include <exception>

#include "launcher/LauncherMessages.h"
#include "launcher/Mod_Function.h"
#include "launcher/Mod_Http.h"
#include "launcher/Mod_Main.h"
#include "launcher/Mod_Update.h"
#include "launcher/frmUpdate.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"

namespace frmUpdate {

using Mod_Function::LogDebug;
using platform::text::CStr;

// Slots 1 to 10 are addressed by the socket's own index. wsk_Connect and wsk_DataArrival work only
// on odd ones, so the channels are 1, 3, 5, 7 and 9; slot 0 stays unused because ActiveChannel ==
// 0 means that no winner is known yet.
std::array<platform::net::TcpSocket, 11> wsk;
std::array<std::string, 11> wskHost;
// Content length announced by the winning head. A descriptor is complete when RecvCount reaches
// it; the package is measured against PatchLength instead.
double BodyLength = 0;
std::array<uint8_t, kRecvBufferSize> RecvBuffer{};
int32_t RecvCount = 0;
// Number of package bytes already in the file. It is both the offset asked for in the request and
// the position of the next write, so it must change only together with the file's content.
double PatchOffset = 0;
// Package path per channel, indexed by (index - 1) / 2: channel 7 reads entry 3.
std::array<std::u16string, kChannels> RequestPath;
uint32_t LastProgressTick = 0;

namespace {

// Per channel: the head bytes gathered until its blank line, and whether its head was handled.
std::array<std::string, 11> g_head;
// Once set, further arrivals on that channel are dropped as long as there is no winner, so one
// head is never judged twice.
std::array<bool, 11> g_headDone{};
// Per channel: the storage of its arrivals, reused from one arrival to the next.
std::array<std::string, 11> g_arrival;
// Null until the first package bytes arrive or a restart truncates the file; RecvFileData opens it
// on demand.
std::FILE* g_patchFile = nullptr;
// Offset where the last write ended, or -1 when unknown, which forces a seek before the next
// write.
double g_filePosition = -1;

// Each line break becomes two blanks, so a whole request or head fits on one log line.
std::u16string OneLine(std::u16string text) {
    return platform::text::Replace(text, u"\r\n", u"  ");
}

std::u16string Lower(std::u16string_view text) { return platform::text::LCase(text); }

// Closes slots 1 to 10 except the given one, even slots included.
void CloseOthers(int index) {
    for (int i = 1; i <= 10; ++i)
        if (i != index) wsk[i].Close();
}

// One dead channel does not end the attempt. With five channels started, the first four failures
// are only counted and the fifth switches to state 11.
void ChannelFailed() {
    ++FailCount;
    if (FailCount >= ChannelsStarted) ChangeProcType(11);
}

// Without truncation the "r+b" mode keeps the bytes a resumed download builds on; "w+b" is the
// fallback for a file that cannot be opened that way, such as one that does not exist yet. The
// position is left unknown, so the next write seeks first.
bool OpenPatchFile(bool truncate) {
    ClosePatchFile();
    const std::string path = PatchFilePath();
    g_patchFile = std::fopen(path.c_str(), truncate ? "w+b" : "r+b");
    if (!g_patchFile && !truncate) g_patchFile = std::fopen(path.c_str(), "w+b");
    g_filePosition = -1;
    return g_patchFile != nullptr;
}

}  // namespace

// May be called at any time, also twice: the handle is nulled after closing. fclose also flushes
// what stdio still buffers.
void ClosePatchFile() {
    if (g_patchFile) std::fclose(g_patchFile);
    g_patchFile = nullptr;
    g_filePosition = -1;
}

// Sends the request that fits the current ProcType. Any other state sends nothing and leaves the
// connection open.
void wsk_Connect(int index) {
    try {
        SelfCheckTick = 1;
        if (index % 2 == 0) return;
        // A slot can be connected again, so remains of an earlier head must go before the new
        // reply arrives.
        g_head[index].clear();
        g_headDone[index] = false;
        std::u16string request;
        const std::u16string host = platform::text::FromUtf8(wskHost[index]);
        switch (ProcType) {
        case 1: request = Mod_Http::BuildGetRequest(Mod_Update::GameInfoPath, host, 0); break;
        case 2: request = Mod_Http::BuildGetRequest(Mod_Update::VersionXmlPath, host, 0); break;
        case 7: request = Mod_Http::BuildGetRequest(Mod_Update::NewInfoPath, host, 0); break;
        case 8: request = Mod_Http::BuildGetRequest(Mod_Update::ServerXmlPath, host, 0); break;
        // Only the package request carries an offset; the descriptors are always asked for from
        // byte 0.
        case 4: request = Mod_Http::BuildGetRequest(RequestPath[(index - 1) / 2], host, PatchOffset); break;
        default: break;
        }
        if (request.empty()) return;
        wsk[index].SendData(platform::text::ToGbk(request));
        LogDebug(u"wsk(" + CStr(int32_t(index)) + u") 连接成功, 下载文件: " + OneLine(request));
    } catch (const std::exception& e) {
        Mod_Function::LogError(u"wsk_Connect", u"", 0, platform::text::FromUtf8(e.what()));
        ChangeProcType(11);
    }
}

// Takes the bytes while the race is open or this channel has won it; data on a losing channel just
// closes that channel.
void wsk_DataArrival(int index, size_t /*bytesTotal*/) {
    try {
        SelfCheckTick = 1;
        if (ActiveChannel == index || ActiveChannel == 0) {
            wsk[index].TakeData(g_arrival[index]);
            if (index % 2 == 1) HttpProtocolMode(index, g_arrival[index]);
        } else {
            wsk[index].Close();
        }
    } catch (const std::exception& e) {
        Mod_Function::LogError(u"wsk_DataArrival", u"Index = " + CStr(int32_t(index)), 0,
                               platform::text::FromUtf8(e.what()));
        wsk[index].Close();
        ChangeProcType(11);
    }
}

// Before there is a winner, the bytes belong to a head that is gathered and judged here;
// afterwards the winner's bytes go to RecvFileData untouched.
void HttpProtocolMode(int index, const std::string& arrival) {
    try {
        const auto* data = reinterpret_cast<const uint8_t*>(arrival.data());
        if (ActiveChannel == index) {
            RecvFileData(data, 0, arrival.size());
            return;
        }
        if (ActiveChannel != 0 || g_headDone[index] || IsErrorHost(index)) return;  // dropped
        // A head may come in several pieces: gather them until its blank line.
        g_head[index] += arrival;
        const size_t headLength = Mod_Http::HeadLength(g_head[index]);
        if (headLength == 0) {
            // The limit applies only while the blank line is missing, so a server that never ends
            // its head cannot make the buffer grow without end.
            if (g_head[index].size() > kMaxHeadBytes) {
                g_headDone[index] = true;
                wsk[index].Close();
                LogDebug(u"wsk(" + CStr(int32_t(index)) + u") 下载异常");
                ChannelFailed();
            }
            return;
        }
        g_headDone[index] = true;
        // The gathered bytes are kept as a whole, since the last piece may already hold the start
        // of the body. The clear puts the moved-from string into a defined state.
        const std::string bytes = std::move(g_head[index]);
        g_head[index].clear();
        // Only the head is decoded as text; the body behind it may be binary.
        const std::u16string head = platform::text::FromGbk(std::string_view(bytes).substr(0, headLength));
        const int32_t status = platform::text::ValWhole32(Mod_Http::GetHeaderField(head, u"status_code"));
        const double length = platform::text::Val(Mod_Http::GetHeaderField(head, u"content-length"));
        const std::u16string server = Lower(Mod_Http::GetHeaderField(head, u"server"));
        LogDebug(u"wsk(" + CStr(int32_t(index)) + u") 响应下载请求 : " + OneLine(Lower(head)));

        // The length must be positive because a descriptor's end is recognised by its byte count
        // alone. Replies whose server field contains "kav/" never win, whatever their status.
        if (length > 0 && (status == 200 || status == 206) && server.find(u"kav/") == std::u16string::npos) {
            ActiveChannel = index;
            CloseOthers(index);
            LogDebug(u"wsk(" + CStr(int32_t(index)) + u") 最先返回有效数据, 关闭其他通道");
            // Nothing of an earlier descriptor may remain, because the new body is appended from
            // RecvCount on.
            RecvCount = 0;
            RecvBuffer.fill(0);
            BodyLength = length;
            if (ProcType == 4 && status == 200 && PatchOffset > 0) {
                // The server sends the whole file, not the part asked for: start it anew.
                LogDebug(u"wsk(" + CStr(int32_t(index)) + u") 服务器不支持断点续传, 从头下载");
                PatchOffset = 0;
                // Truncating drops the bytes of the earlier attempt, and the unknown file position
                // makes the first write seek to 0.
                if (!OpenPatchFile(true)) throw std::runtime_error("patch file cannot be opened");
            }
            LogDebug(u"wsk(" + CStr(int32_t(index)) + u") 开始读取数据");
            // Body bytes that came with the head must not be lost: of 1460 gathered bytes with a
            // head of 300, the 1160 from offset 300 on are passed. With none left, RecvFileData
            // returns at once.
            RecvFileData(reinterpret_cast<const uint8_t*>(bytes.data()), headLength, bytes.size() - headLength);
            return;
        }
        if ((status == 301 || status == 302) && ProcType == 4) {
            const std::u16string location = Mod_Function::Trim(Mod_Http::GetHeaderField(head, u"location"));
            std::u16string host;
            int32_t port = 0;
            // A redirect is followed only to a plain HTTP address, and a run follows at most five.
            const bool plainHttp = Lower(location).rfind(u"http://", 0) == 0;
            // The first seven characters are the scheme in whatever case the server wrote it; they
            // are replaced by the lower-case form before the address is split. An address without
            // a host or a positive port falls through to the failure path.
            if (plainHttp && RedirectCount < kMaxRedirects && Mod_Http::SplitUrl(u"http://" + location.substr(7), host, port) &&
                !host.empty() && port > 0) {
                ++RedirectCount;
                // The target is added to the address list instead of being requested on this
                // connection, and the channel is not counted as failed.
                UrlList.push_back(u"http://" + location.substr(7));
                ++UrlNum;
                LogDebug(u"重定向 url" + CStr(UrlNum - 1) + u": " + location);
                return;
            }
        }
        wsk[index].Close();
        LogDebug(u"wsk(" + CStr(int32_t(index)) + u") 下载异常");
        // This refusal ends the run at once with its own error text, without waiting for the other
        // channels as an ordinary failure does.
        if (status == 499 && Lower(head).find(u"request has been forbidden by antivirus") != std::u16string::npos) {
            for (int i = 1; i <= 10; ++i) wsk[i].Close();
            UpdateError = LauncherMessages::kErrorAntivirus;
            ChangeProcType(12);
            return;
        }
        ChannelFailed();
    } catch (const std::exception& e) {
        Mod_Function::LogError(u"HttpProtocolMode", u"Index = " + CStr(int32_t(index)), 0,
                               platform::text::FromUtf8(e.what()));
        wsk[index].Close();
        ChangeProcType(11);
    }
}

// Stores a piece of the winner's body: descriptors gather in RecvBuffer until they are complete,
// the package goes to disk piece by piece. Exceptions from the helpers end here, close the winner
// and lead to state 11.
void RecvFileData(const uint8_t* bytes, size_t start, size_t length) {
    if (length == 0) return;
    try {
        switch (ProcType) {
        case 1: case 2: case 7: case 8: {
            CacheFileData(bytes, start, length);
            if (static_cast<double>(RecvCount) == BodyLength) {
                // The connection has served its purpose, so it is closed before the parser for
                // this state runs.
                if (ActiveChannel > 0) wsk[ActiveChannel].Close();
                if (ProcType == 1) ParseGameInfoXML(RecvBuffer.data(), 1, RecvCount);
                else if (ProcType == 2) ParseVersionXML(RecvBuffer.data(), 1, RecvCount);
                else if (ProcType == 7) ParseNewInfoXML(RecvBuffer.data(), 1, RecvCount);
                else SaveServerXML(RecvBuffer.data(), 1, RecvCount);
            }
            break;
        }
        case 4: {
            // Opened on the first body bytes. The free space is compared with the full package
            // length, also when part of the package is already on disk.
            if (!g_patchFile) {
                if (static_cast<double>(FreeSpace(Mod_Function::AppPath())) < PatchLength) {
                    UpdateError = LauncherMessages::kErrorDiskFull;
                    ChangeProcType(12);
                    return;
                }
                if (!OpenPatchFile(false)) throw std::runtime_error("patch file cannot be opened");
            }
            // Never past the package's end: a longer body would corrupt it.
            size_t take = length;
            // With PatchLength 1000 and PatchOffset 900, a piece of 300 bytes is cut to 100; at or
            // past the end nothing is written.
            if (PatchOffset + static_cast<double>(take) > PatchLength)
                take = PatchLength > PatchOffset ? static_cast<size_t>(PatchLength - PatchOffset) : 0;
            if (take > 0) {
                // Consecutive pieces follow each other in the file, so a seek is needed only after
                // opening it or when PatchOffset was changed elsewhere.
                if (g_filePosition != PatchOffset &&
                    fseeko(g_patchFile, static_cast<off_t>(PatchOffset), SEEK_SET) != 0)
                    throw std::runtime_error("patch file seek failed");
                if (std::fwrite(bytes + start, 1, take, g_patchFile) != take)
                    throw std::runtime_error("patch file write failed");
                // Advanced only after a full write, so a failed piece is not counted as present.
                PatchOffset += static_cast<double>(take);
                g_filePosition = PatchOffset;
            }
            const uint32_t now = platform::sys::timeGetTime();
            // At most one message per 100 ms, but the last piece is reported in any case. The
            // unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x60
            // it is 112.
            if (now - LastProgressTick >= 100 || PatchOffset >= PatchLength) {
                LastProgressTick = now;
                platform::window::PostMessage(Mod_Main::OwnerHwnd, LauncherMessages::LM_DOWNLOAD_PROGRESS,
                                              Mod_Main::GameID, static_cast<int32_t>(PatchOffset));
            }
            if (PatchOffset >= PatchLength) {
                if (ActiveChannel > 0) wsk[ActiveChannel].Close();
                // The file must be flushed and closed before state 5 begins, or the end of the
                // package could still sit in the stdio buffer.
                ClosePatchFile();
                LogDebug(u"更新补丁包" + PatchName + u"下载完毕");
                ChangeProcType(5);
            }
            break;
        }
        default:
            break;
        }
    } catch (const std::exception& e) {
        Mod_Function::LogError(u"RecvFileData", u"", 0, platform::text::FromUtf8(e.what()));
        if (ActiveChannel > 0) wsk[ActiveChannel].Close();
        ChangeProcType(11);
    }
}

// Appends to RecvBuffer. The size is checked before the copy, so a body that is too long throws
// without touching the buffer, and RecvFileData handles the exception.
void CacheFileData(const uint8_t* bytes, size_t start, size_t count) {
    if (static_cast<size_t>(RecvCount) + count > kRecvBufferSize)
        throw std::out_of_range("descriptor body beyond 102400 bytes");
    std::copy(bytes + start, bytes + start + count, RecvBuffer.begin() + RecvCount);
    RecvCount += static_cast<int32_t>(count);
}

void wsk_Error(int index, int number, const std::string& description) {
    LogDebug(u"wsk(" + CStr(int32_t(index)) + u") Error  " + CStr(int32_t(number)) + u":" +
             platform::text::FromUtf8(description));
    wsk[index].Close();
    // After the race the other channels are closed, so losing the winner ends the attempt at once;
    // before that, the error is one more failed channel.
    if (index == ActiveChannel) ChangeProcType(11);
    else ChannelFailed();
}

}  // namespace frmUpdate
