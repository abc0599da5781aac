// A scripted HTTP peer for the launcher's tests: it answers GET requests by path with what a
// well-behaved server (nginx) would not do: statuses of its choice, redirects, a missing or zero
// Content-Length, a head written in several pieces, a body that stalls, a whole file for a ranged
// request, a reset connection, or silence. It also takes uploads: a PUT below a folder route
// stores its body byte for byte as a file of that folder (the game's round records). It also
// serves a folder as it stands at each request (the updates published to `make run`), each file
// read from disk piece by piece as the connection takes it, never whole. It runs on its own
// thread on one loopback address, where every connection goes on by itself (a client that stopped
// reading, or left, holds up no other) and, with nothing to do, it sleeps until a socket or a due
// piece wakes it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httppeer {

enum class Act {
    Serve,        // 200 with Content-Length (206 for a Range request)
    IgnoreRange,  // 200 with the whole body, whatever the Range line asks
    Status,       // `status` with the body and its Content-Length
    Antivirus,    // 499 whose head says "request has been forbidden by antivirus"
    KavServer,    // 200 with "Server: kav/6.0"
    Redirect,     // `status` (301 or 302) with "Location: <location>"
    NoLength,     // 200 without Content-Length, the body, then the connection closes
    ZeroLength,   // 200 with Content-Length: 0
    SplitHead,    // 200, the head in pieces of `piece` bytes written `pauseMs` apart
    Stall,        // head and the first `stallAfter` body bytes, then nothing
    Reset,        // the request is read and the connection reset
    Silent,       // the request is read and never answered
    Store,        // a PUT to "<route path><name>" (the route path ends with "/") is written to
                  // `folder`/<name> and answered 201; a name that is not a plain file name
                  // ("", ".", "..", holding "/" or "\\" once unescaped) gets 400, another method 405
    Files,        // a GET of "<route path><rest>" (the route path ends with "/", "<rest>" at any
                  // depth) is answered as Serve with the file `folder`/<rest>, opened at the
                  // request (a file put there later is served at once) and read as it is sent; no
                  // file there gets 404, a path with a ".." element 400, another method 405
};

struct Route {
    Act act = Act::Serve;
    std::string body;
    int status = 200;
    std::string location;
    size_t stallAfter = 0;
    size_t piece = 7;
    int pauseMs = 20;
    std::string folder;  // Store: where the uploads go; Files: what is served
    bool slowDisk = false;  // Files: the files are read from the slow disk (HttpPeer::LetDiskRead)
};

class HttpPeer {
public:
    HttpPeer();
    ~HttpPeer();
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;

    // Listens on address:port (port 0 picks a free one) and starts answering.
    bool Start(const std::string& address, uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return port_; }

    // The answer for a path ("/a/b.xml"); a path without a route gets 404. A Store route's path
    // names a folder ("/up/") and takes the paths directly below it; a Files route's path names a
    // folder and takes every path below it that no route of its own answers.
    void SetRoute(const std::string& path, Route route);
    // The largest request body taken (a longer one gets 413 and the connection closes).
    static constexpr size_t kMaxBody = 64u << 20;
    // The slow disk of the Files routes that name it: it gives only the bytes let through so far,
    // all its readers together, so that a test decides how much of a file can have been read and
    // sent at each step. Each call lets `bytes` more through.
    void LetDiskRead(size_t bytes);
    // Appends a line to `file` for each request answered: its first line and the answer's status
    // line with the body's announced length ("GET /a.xml HTTP/1.1 -> 404 Not Found, 0 bytes"), or
    // what happened instead. "" logs nothing (the default).
    void SetLog(const std::string& file);
    // The request heads received so far, in order.
    std::vector<std::string> Requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint16_t port_ = 0;
};

}  // namespace httppeer
