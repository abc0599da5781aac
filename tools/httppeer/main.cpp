// qx-httppeer ADDRESS PORT PATH ACT [BODY-FILE] [PATH ACT [BODY-FILE]]...: answers GET requests
// for each PATH as ACT says (serve, ignore-range, antivirus, kav, no-length, zero-length,
// split-head, stall, reset, silent) until it is ended; "PATH/ store FOLDER" stores the files PUT
// below PATH/ in FOLDER; "PATH/ files FOLDER" serves the files of FOLDER below PATH/ as they are
// at each request (BODY-FILEs are read once, at the start). Prints the port it listens on. With
// --log FILE (first) each request answered is a line of FILE: what was asked and answered.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "tools/httppeer/HttpPeer.h"

int main(int argc, char** argv) {
    std::string log;
    if (argc > 2 && std::string(argv[1]) == "--log") {
        log = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: qx-httppeer [--log FILE] ADDRESS PORT PATH ACT [BODY-FILE]...\n");
        return 2;
    }
    const std::map<std::string, httppeer::Act> acts = {
        {"serve", httppeer::Act::Serve},          {"ignore-range", httppeer::Act::IgnoreRange},
        {"antivirus", httppeer::Act::Antivirus},  {"kav", httppeer::Act::KavServer},
        {"no-length", httppeer::Act::NoLength},   {"zero-length", httppeer::Act::ZeroLength},
        {"split-head", httppeer::Act::SplitHead}, {"stall", httppeer::Act::Stall},
        {"reset", httppeer::Act::Reset},          {"silent", httppeer::Act::Silent},
        {"store", httppeer::Act::Store},          {"files", httppeer::Act::Files}};
    httppeer::HttpPeer peer;
    peer.SetLog(log);
    for (int i = 3; i + 1 < argc;) {
        httppeer::Route route;
        const auto act = acts.find(argv[i + 1]);
        if (act == acts.end()) {
            std::fprintf(stderr, "unknown act %s\n", argv[i + 1]);
            return 2;
        }
        route.act = act->second;
        int used = 2;
        if (route.act == httppeer::Act::Store || route.act == httppeer::Act::Files) {
            if (i + 2 >= argc) {
                std::fprintf(stderr, "%s needs a folder\n", argv[i + 1]);
                return 2;
            }
            route.folder = argv[i + 2];
            used = 3;
        } else if (i + 2 < argc && argv[i + 2][0] != '/') {
            std::ifstream in(argv[i + 2], std::ios::binary);
            std::ostringstream body;
            body << in.rdbuf();
            route.body = body.str();
            route.stallAfter = route.body.size() / 2;
            used = 3;
        }
        peer.SetRoute(argv[i], route);
        i += used;
    }
    if (!peer.Start(argv[1], static_cast<uint16_t>(std::stoi(argv[2])))) {
        std::fprintf(stderr, "cannot listen on %s:%s\n", argv[1], argv[2]);
        return 1;
    }
    std::printf("%u\n", peer.Port());
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // the peer's thread serves until the end
}
