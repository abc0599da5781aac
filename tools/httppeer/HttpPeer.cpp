#include "tools/httppeer/HttpPeer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>

#include "platform/net/SocketWait.h"
#include "platform/net/TcpListener.h"
#include "platform/system/AsciiCase.h"
#include "platform/text/PercentCode.h"

namespace httppeer {

namespace {

// The bytes of a served file read from disk at a time, once the socket has taken the last ones.
constexpr size_t kFilePiece = 256u << 10;

struct Connection {
    std::unique_ptr<platform::net::TcpSocket> socket;
    std::string request;
    bool answered = false;
    bool closeWhenSent = false;
    // Pieces still to write, each after a pause (split heads).
    std::vector<std::string> pieces;
    int pauseMs = 0;
    std::chrono::steady_clock::time_point nextPiece;
    // The served file still being sent: its bytes not yet read, and whether they come from the
    // slow disk.
    std::ifstream file;
    uint64_t fileLeft = 0;
    bool slowDisk = false;
};

std::string Head(int status, const std::string& reason, const std::vector<std::string>& fields) {
    std::string h = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& f : fields) h += f + "\r\n";
    return h + "\r\n";
}

std::string PathOf(const std::string& request) {
    const size_t sp = request.find(' ');
    if (sp == std::string::npos) return {};
    const size_t sp2 = request.find(' ', sp + 1);
    return request.substr(sp + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp - 1);
}

// The offset of a "Range: bytes=N-" line, 0 when there is none.
size_t RangeOf(const std::string& request) {
    const size_t at = request.find("Range: bytes=");
    if (at == std::string::npos) return 0;
    return static_cast<size_t>(std::strtoull(request.c_str() + at + 13, nullptr, 10));
}

// The head of a Serve answer with a body of `size` bytes: 206 and the part from a "Range:" line's
// offset when that lies inside the body, else 200 and the whole body. `from` is set to where the
// part starts (0 for the whole body).
std::string ServeHead(const std::string& request, uint64_t size, uint64_t& from) {
    from = RangeOf(request);
    if (from > 0 && from <= size) {
        const std::string range = std::to_string(from) + "-" + std::to_string(size - 1) + "/" + std::to_string(size);
        return Head(206, "Partial Content",
                    {"Content-Length: " + std::to_string(size - from), "Content-Range: bytes " + range});
    }
    from = 0;
    return Head(200, "OK", {"Content-Length: " + std::to_string(size)});
}

// The value of the head's "Content-Length:" line (its name in any case), 0 without one, and
// SIZE_MAX for a value that is no number.
size_t ContentLengthOf(const std::string& head) {
    for (size_t at = head.find("\r\n"); at != std::string::npos && at + 2 < head.size(); at = head.find("\r\n", at + 2)) {
        static const std::string kName = "content-length:";
        if (head.size() - (at + 2) < kName.size()) break;
        bool same = true;
        for (size_t i = 0; i < kName.size() && same; ++i)
            same = platform::sys::LowerAscii(head[at + 2 + i]) == kName[i];
        if (!same) continue;
        const char* digits = head.c_str() + at + 2 + kName.size();
        while (*digits == ' ') ++digits;
        if (*digits < '0' || *digits > '9') return SIZE_MAX;
        char* end = nullptr;
        const unsigned long long n = std::strtoull(digits, &end, 10);
        return n > HttpPeer::kMaxBody ? SIZE_MAX : static_cast<size_t>(n);
    }
    return 0;
}

// The length of the first request in `bytes` (its head and its whole body), 0 while it is not
// all there, SIZE_MAX when its Content-Length is no number or too large.
size_t RequestLength(const std::string& bytes) {
    const size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos) return 0;
    const size_t body = ContentLengthOf(bytes.substr(0, headEnd + 2));
    if (body == SIZE_MAX) return SIZE_MAX;
    return bytes.size() >= headEnd + 4 + body ? headEnd + 4 + body : 0;
}

// An uploaded name that stays inside the store's folder: one path element, no way up.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Writes the body beside its final name and then moves it there, so that a reader never sees a
// part of it. False when the folder cannot take it.
bool StoreFile(const std::string& folder, const std::string& name, const std::string& body) {
    namespace fs = std::filesystem;
    const fs::path target = fs::path(folder) / name;
    const fs::path part = fs::path(folder) / (".upload-" + name + ".part");
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(part, target, ec);
    return !ec;
}

// A served path below a Files route that stays inside its folder: no "..", no "\\", no zero byte.
bool InsideFolder(const std::string& rest) {
    if (rest.find_first_of(std::string("\\\0", 2)) != std::string::npos) return false;
    size_t from = 0;
    for (;;) {
        const size_t slash = rest.find('/', from);
        if (rest.substr(from, slash == std::string::npos ? std::string::npos : slash - from) == "..") return false;
        if (slash == std::string::npos) return true;
        from = slash + 1;
    }
}

// Opens a served file for `c` and gives its size; false when it is no regular file or cannot be
// opened. Its bytes are read later, piece by piece, as they are sent.
bool OpenServedFile(Connection& c, const std::string& file, uint64_t& size) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    size = std::filesystem::file_size(file, ec);
    if (ec) return false;
    c.file = std::ifstream(file, std::ios::binary);
    return static_cast<bool>(c.file);
}

}  // namespace

struct HttpPeer::Impl {
    platform::net::TcpListener listener;
    std::list<Connection> connections;
    mutable std::mutex mutex;
    std::map<std::string, Route> routes;
    std::vector<std::string> requests;
    std::string logFile;  // SetLog
    std::atomic<bool> stop{false};
    std::thread thread;
    platform::net::SocketWait wait;
    size_t diskLeft = 0;  // bytes the slow disk still gives (LetDiskRead)
    std::string piece;    // the storage of the file piece being sent

    // The route for `path`: its own, else the Store route of the folder it lies directly in
    // (the rest of the path then is the uploaded name), else the Files route of the nearest
    // folder above it (the rest of the path then is the served file).
    bool FindRoute(const std::string& path, Route& r, std::string& name) {
        std::lock_guard lock(mutex);
        if (auto it = routes.find(path); it != routes.end()) {
            r = it->second;
            return true;
        }
        size_t slash = path.rfind('/');
        if (slash == std::string::npos) return false;
        if (const auto it = routes.find(path.substr(0, slash + 1)); it != routes.end() && it->second.act == Act::Store) {
            r = it->second;
            name = path.substr(slash + 1);
            return true;
        }
        for (;;) {
            const auto it = routes.find(path.substr(0, slash + 1));
            if (it != routes.end() && it->second.act == Act::Files) {
                r = it->second;
                name = path.substr(slash + 1);
                return true;
            }
            if (slash == 0) return false;
            slash = path.rfind('/', slash - 1);
            if (slash == std::string::npos) return false;
        }
    }

    // One line for the log (SetLog): the request's first line and the answer's status line (or
    // what happened instead), with the length of the body the answer announces.
    void Note(const std::string& request, const std::string& answer) {
        std::lock_guard lock(mutex);
        if (logFile.empty()) return;
        std::string said = answer.rfind("HTTP/1.1 ", 0) == 0 ? answer.substr(9, answer.find("\r\n") - 9) : answer;
        const size_t length = answer.find("\r\nContent-Length: ");
        if (length != std::string::npos && length < answer.find("\r\n\r\n"))
            said += ", " + answer.substr(length + 18, answer.find("\r\n", length + 2) - length - 18) + " bytes";
        std::ofstream(logFile, std::ios::app) << request.substr(0, request.find("\r\n")) << " -> " << said << "\n";
    }

    // `request` is the head and its whole body.
    void Answer(Connection& c, const std::string& request) {
        const std::string path = PathOf(request);
        Route r;
        std::string name;
        {
            std::lock_guard lock(mutex);
            requests.push_back(request.substr(0, request.find("\r\n\r\n") + 4));
        }
        const bool found = FindRoute(path, r, name);
        c.answered = true;
        auto& s = *c.socket;
        const auto reply = [&](const std::string& data) {
            Note(request, data);
            s.SendData(data);
        };
        if (!found) {
            reply(Head(404, "Not Found", {"Content-Length: 0"}));
            return;
        }
        if (r.act == Act::Files) {
            const std::string rest = platform::text::PercentUnescape(name.substr(0, name.find('?')));
            if (request.rfind("GET ", 0) != 0) {
                reply(Head(405, "Method Not Allowed", {"Allow: GET", "Content-Length: 0"}));
                return;
            }
            if (!InsideFolder(rest)) {
                reply(Head(400, "Bad Request", {"Content-Length: 0"}));
                return;
            }
            uint64_t size = 0;
            if (!OpenServedFile(c, r.folder + "/" + rest, size)) {
                reply(Head(404, "Not Found", {"Content-Length: 0"}));
                return;
            }
            uint64_t from = 0;
            reply(ServeHead(request, size, from));
            c.file.seekg(static_cast<std::streamoff>(from));
            c.fileLeft = size - from;
            c.slowDisk = r.slowDisk;
            return;  // the body follows as the socket takes it (SendFile)
        }
        const std::string length = "Content-Length: " + std::to_string(r.body.size());
        switch (r.act) {
        case Act::Serve: {
            uint64_t from = 0;
            const std::string head = ServeHead(request, r.body.size(), from);
            reply(head + r.body.substr(from));
            break;
        }
        case Act::IgnoreRange:
        case Act::KavServer:
            reply(Head(200, "OK", {length, r.act == Act::KavServer ? "Server: kav/6.0" : "Server: qx-peer"}) + r.body);
            break;
        case Act::Status:
            reply(Head(r.status, "Status", {length}) + r.body);
            break;
        case Act::Antivirus:
            reply(Head(499, "Request has been forbidden by antivirus", {"Server: kav/6.0", length}) + r.body);
            break;
        case Act::Redirect:
            reply(Head(r.status, "Moved", {"Location: " + r.location, "Content-Length: 0"}));
            break;
        case Act::NoLength:
            reply(Head(200, "OK", {"Connection: close"}) + r.body);
            c.closeWhenSent = true;
            break;
        case Act::ZeroLength:
            reply(Head(200, "OK", {"Content-Length: 0"}));
            break;
        case Act::SplitHead: {
            const std::string all = Head(200, "OK", {length}) + r.body;
            const size_t headEnd = all.find("\r\n\r\n") + 4;
            Note(request, all);
            for (size_t at = 0; at < headEnd; at += r.piece) c.pieces.push_back(all.substr(at, std::min(r.piece, headEnd - at)));
            c.pieces.push_back(all.substr(headEnd));
            c.pauseMs = r.pauseMs;
            c.nextPiece = std::chrono::steady_clock::now();
            break;
        }
        case Act::Stall:
            reply(Head(200, "OK", {length}) + r.body.substr(0, r.stallAfter));
            break;
        case Act::Reset:
            Note(request, "the connection reset");
            s.Abort();
            break;
        case Act::Silent:
            Note(request, "no answer");
            break;
        case Act::Files:  // served as Serve above
            break;
        case Act::Store: {
            const std::string stored = platform::text::PercentUnescape(name);
            if (request.rfind("PUT ", 0) != 0) {
                reply(Head(405, "Method Not Allowed", {"Allow: PUT", "Content-Length: 0"}));
            } else if (!PlainFileName(stored)) {
                reply(Head(400, "Bad Request", {"Content-Length: 0"}));
            } else if (!StoreFile(r.folder, stored, request.substr(request.find("\r\n\r\n") + 4))) {
                reply(Head(500, "Internal Server Error", {"Content-Length: 0"}));
            } else {
                reply(Head(201, "Created", {"Content-Length: 0"}));
            }
            break;
        }
        }
    }

    // Sends the next pieces of the file `c` is serving while the socket takes them at once, as
    // far as the slow disk lets it; at most kFilePiece * 4 bytes a pass, so that one fast reader
    // does not keep the others waiting. A file that ends early ends the connection.
    void SendFile(Connection& c) {
        auto& s = *c.socket;
        for (int pass = 0; pass < 4 && c.fileLeft > 0 && s.PendingSend() == 0 && s.State() == platform::net::sckConnected;
             ++pass) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(c.fileLeft, kFilePiece));
            if (c.slowDisk) {
                std::lock_guard lock(mutex);
                n = std::min(n, diskLeft);
                diskLeft -= n;
            }
            if (n == 0) return;  // until the slow disk gives more
            piece.resize(n);
            c.file.read(piece.data(), static_cast<std::streamsize>(n));
            if (static_cast<size_t>(c.file.gcount()) != n) {
                c.fileLeft = 0;
                s.Abort();
                return;
            }
            c.fileLeft -= n;
            s.SendData(piece);
        }
    }

    // Whether `c` has a file piece to send that only waits for room in its socket.
    bool FileWaitsForRoom(const Connection& c) {
        if (c.fileLeft == 0) return false;
        if (!c.slowDisk) return true;
        std::lock_guard lock(mutex);
        return diskLeft > 0;
    }

    // Takes in what arrived on `c`, answers a complete request, and sends what is due.
    void Serve(Connection& c) {
        auto& s = *c.socket;
        s.Poll(0);
        if (!c.answered) {
            c.request += s.GetData();
            const size_t length = RequestLength(c.request);
            if (length == SIZE_MAX) {
                s.SendData(Head(413, "Payload Too Large", {"Connection: close", "Content-Length: 0"}));
                c.answered = c.closeWhenSent = true;
            } else if (length > 0) {
                Answer(c, c.request.substr(0, length));
                // Pipelined requests on a kept connection start afresh.
                c.request.erase(0, length);
            }
        } else {
            s.GetData();
        }
        SendFile(c);
        if (!c.pieces.empty() && std::chrono::steady_clock::now() >= c.nextPiece) {
            s.SendData(c.pieces.front());
            c.pieces.erase(c.pieces.begin());
            c.nextPiece = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.pauseMs);
        }
        if (c.answered && c.pieces.empty() && c.fileLeft == 0 && !c.closeWhenSent && s.PendingSend() == 0 &&
            s.State() == platform::net::sckConnected) {
            c.answered = false;  // ready for the next request on the connection
            c.file = std::ifstream();
        }
    }

    // Each connection is served as far as it can go at each pass, none waits for another; between
    // passes the thread sleeps until a socket is ready, a split head's next piece is due, or it is
    // woken (the slow disk gives more, the peer stops).
    void Loop() {
        while (!stop) {
            std::vector<int> readable{listener.Descriptor()}, writable;
            int timeoutMs = -1;
            const auto now = std::chrono::steady_clock::now();
            for (const auto& c : connections) {
                readable.push_back(c.socket->Descriptor());
                if (c.socket->PendingSend() > 0 || FileWaitsForRoom(c)) writable.push_back(c.socket->Descriptor());
                if (!c.pieces.empty()) {
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(c.nextPiece - now).count();
                    const int due = static_cast<int>(std::max<decltype(left)>(0, left));
                    timeoutMs = timeoutMs < 0 ? due : std::min(timeoutMs, due);
                }
                if (!c.answered && RequestLength(c.request) != 0) timeoutMs = 0;  // a pipelined request waits
            }
            wait.Wait(readable, writable, timeoutMs);
            while (auto accepted = listener.Accept(0)) {
                Connection c;
                c.socket = std::move(accepted);
                connections.push_back(std::move(c));
            }
            for (auto it = connections.begin(); it != connections.end();) {
                Serve(*it);
                auto& s = *it->socket;
                const bool gone = s.State() != platform::net::sckConnected;
                const bool done = it->closeWhenSent && s.PendingSend() == 0;
                if (gone || done) {
                    s.Close();
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& c : connections) c.socket->Close();
        connections.clear();
    }
};

HttpPeer::HttpPeer() : impl_(std::make_unique<Impl>()) {}
HttpPeer::~HttpPeer() { Stop(); }

bool HttpPeer::Start(const std::string& address, uint16_t port) {
    if (!impl_->listener.Listen(port, address)) return false;
    port_ = impl_->listener.Port();
    impl_->stop = false;
    impl_->thread = std::thread([this] { impl_->Loop(); });
    return true;
}

void HttpPeer::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->stop = true;
    impl_->wait.Wake();
    impl_->thread.join();
    impl_->listener.Close();
}

void HttpPeer::SetRoute(const std::string& path, Route route) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(route);
}

void HttpPeer::LetDiskRead(size_t bytes) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->diskLeft += bytes;
    }
    impl_->wait.Wake();
}

void HttpPeer::SetLog(const std::string& file) {
    std::lock_guard lock(impl_->mutex);
    impl_->logFile = file;
}

std::vector<std::string> HttpPeer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

}  // namespace httppeer
