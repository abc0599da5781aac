/*
 * Turns standard input into a queue of commands and standard output into lines of answers, for a
 * demo driven from outside. A detached thread reads the lines into a state guarded by one mutex,
 * and Take hands them out in order on its caller's thread. The remaining functions keep no state:
 * they write an answer, escape a field or save a frame as a picture.
 */
#include "tools/engine-demo/SessionChannel.h"

#include <FreeImage.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "platform/window/Present.h"

SessionChannel::SessionChannel(std::function<void()> arrived) : shared_(std::make_shared<Shared>()) {
    // The reader holds the shared queue: it may still wait on the input when the demo ends.
    std::thread([shared = shared_, arrived = std::move(arrived)] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            {
                std::lock_guard lock(shared->mutex);
                shared->lines.push_back(line);
                shared->arrived.notify_one();
            }
            // Called with the mutex released, so the callback may itself call Take without locking
            // up.
            if (arrived) arrived();
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->ended = true;
            shared->arrived.notify_one();
        }
        if (arrived) arrived();
    }).detach();
}

SessionChannel::~SessionChannel() = default;

std::optional<std::string> SessionChannel::Take(unsigned waitMs) {
    std::unique_lock lock(shared_->mutex);
    shared_->arrived.wait_for(lock, std::chrono::milliseconds(waitMs),
                              [&] { return !shared_->lines.empty() || shared_->ended; });
    // Queued lines go out before the end is reported, so commands sent just before the input
    // closes are still taken; after them each call gets "quit" at once.
    if (!shared_->lines.empty()) {
        std::string line = std::move(shared_->lines.front());
        shared_->lines.pop_front();
        return line;
    }
    if (shared_->ended) return std::string("quit");
    return std::nullopt;
}

void SessionChannel::Answer(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The backslash is escaped too, so a real tab and a written \t stay apart: a, tab, b becomes a\tb,
// while a, backslash, t, b becomes a\\tb.
std::string SessionField(std::string_view name, std::string_view value) {
    std::string out(name);
    out += '=';
    for (char c : value) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

bool SessionChannel::SaveFramePng(const platform::window::Frame& frame, const std::string& path) {
    FIBITMAP* bitmap = FreeImage_Allocate(frame.width, frame.height, 24);
    if (!bitmap) return false;
    for (int y = 0; y < frame.height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, frame.height - 1 - y);
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t c = frame.At(x, y);
            row[3 * x + FI_RGBA_RED] = (c >> 16) & 0xFF;
            row[3 * x + FI_RGBA_GREEN] = (c >> 8) & 0xFF;
            row[3 * x + FI_RGBA_BLUE] = c & 0xFF;
        }
    }
    // Written under another name and renamed: whoever reads `path` finds the whole picture or
    // none, never one still being written.
    const std::string partial = path + ".partial";
    bool saved = FreeImage_Save(FIF_PNG, bitmap, partial.c_str(), 0);
    FreeImage_Unload(bitmap);
    saved = saved && std::rename(partial.c_str(), path.c_str()) == 0;
    if (!saved) std::remove(partial.c_str());
    return saved;
}
