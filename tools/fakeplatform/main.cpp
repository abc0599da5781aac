// qx-fakeplatform: the platform client's stand-in, to start the game client tolmar alone and to
// test it. It runs under the platform client's program name (the game's command-line field 6;
// started under another name it starts itself again through a link of that name), binds
// 127.0.0.1 on the platform's local-link port (field 7), answers the game client's port
// announcement (9,9) with its own (9,9) unless --silent, then sends the scripted LocalCmd
// datagrams to the announced port, and records every datagram it gets. With --jump-to it answers
// the game client's room jump request (4,1) with the jump answer (4,1) naming that game server,
// as the platform client does once the hall named the target room's server; without it a jump
// request goes unanswered (the game client's jump then times out).
//
//   qx-fakeplatform [--name wendrel] [--port N] [--silent] [--record FILE] [--send BIG,SMALL,HEX]...
//                   [--inbox FILE] [--jump-to ADDRESS:PORT] [--limit MS] [--run PROGRAM ARGUMENT]
//
// It prints "ready <port>" once bound; started under another name, first "folder <path>", the
// folder of the link it runs through (left behind when the process is killed). With --run it
// starts PROGRAM with ARGUMENT, "%PORT%" in it replaced by the bound port, records "exit" when the program ends and ends with it.
// It ends after --limit milliseconds at most (default: 10 minutes), ending the program it started
// too and recording "limit". With --inbox FILE every line
// "BIG,SMALL,HEX" appended to FILE later is sent to the announced game port (a test's trigger,
// as the platform client sends a new token after its own re-login).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/system/FileOps.h"
#include "platform/system/Folders.h"
#include "platform/system/Process.h"
#include "tools/fakeplatform/LocalLinkPeer.h"

namespace sys = platform::sys;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: qx-fakeplatform [--name NAME] [--port N] [--silent] [--record FILE] "
                 "[--send BIG,SMALL,HEX]... [--inbox FILE] [--jump-to ADDRESS:PORT] [--limit MS] [--run PROGRAM ARGUMENT]\n");
    return 2;
}

// Starts this program again under `name` (a hard link in a folder of its own beside the program,
// whose libraries it finds one folder up) with the same arguments and waits for its end. The
// folder is made anew, never shared: programs in other process namespaces may have this one's
// process number and use the same build folder, and a folder a killed run left stays as it is.
int RunUnderName(const std::string& name, const std::vector<std::string>& args) {
    const std::string base = sys::ProgramFolder() + "/qx-fakeplatform-" + std::to_string(sys::CurrentProcessId());
    std::string folder;
    for (int n = 0; n < 1000 && folder.empty(); ++n) {
        const std::string candidate = base + "-" + std::to_string(n);
        if (sys::CreateFolder(candidate)) folder = candidate;
    }
    if (folder.empty()) {
        std::fprintf(stderr, "qx-fakeplatform: cannot make a folder %s-N\n", base.c_str());
        return 1;
    }
    std::printf("folder %s\n", folder.c_str());
    std::fflush(stdout);
    const std::string link = folder + "/" + name;
    if (!sys::LinkFile(sys::ProgramFile(), link)) {
        std::fprintf(stderr, "qx-fakeplatform: cannot link %s\n", link.c_str());
        sys::RemoveEmptyFolder(folder);
        return 1;
    }
    const int pid = sys::StartProcess(link, args);
    int code = 1;
    if (pid > 0) {
        while (sys::WaitForProcessEnd(pid, 1000) == sys::WaitResult::Timeout) {
        }
        code = 0;
    }
    sys::DeleteFile(link);
    sys::RemoveEmptyFolder(folder);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name = "wendrel", record, program, argument, inbox, jumpAddress;
    long port = 0, limitMs = 600000, jumpPort = -1;
    bool silent = false;
    std::vector<std::string> scripted;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--name" && more) name = args[++i];
        else if (a == "--port" && more) port = std::stol(args[++i]);
        else if (a == "--silent") silent = true;
        else if (a == "--record" && more) record = args[++i];
        else if (a == "--limit" && more) limitMs = std::stol(args[++i]);
        else if (a == "--inbox" && more) inbox = args[++i];
        else if (a == "--jump-to" && more) {
            const std::string target = args[++i];
            const size_t colon = target.rfind(':');
            if (colon == std::string::npos || colon == 0) return Usage();
            jumpAddress = target.substr(0, colon);
            jumpPort = std::strtol(target.c_str() + colon + 1, nullptr, 10);
            if (jumpPort <= 0 || jumpPort > 65535) return Usage();
        }
        else if (a == "--send" && more) {
            const std::string d = fakeplatform::ParseScripted(args[++i]);
            if (d.empty()) return Usage();
            scripted.push_back(d);
        } else if (a == "--run" && i + 2 < args.size()) {
            program = args[++i];
            argument = args[++i];
        } else {
            return Usage();
        }
    }
    if (port < 0 || port > 65535) return Usage();
    const std::string self = sys::ProgramFile();
    if (sys::ProgramName(self.substr(self.rfind('/') + 1)) != sys::ProgramName(name)) return RunUnderName(name, args);

    std::FILE* log = record.empty() ? nullptr : std::fopen(record.c_str(), "a");
    fakeplatform::LocalLinkPeer peer;
    if (!peer.Bind(static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "qx-fakeplatform: port %ld is taken\n", port);
        return 1;
    }
    peer.SetAnswer(!silent);
    peer.SetRecord(log);
    peer.Script(scripted);
    if (!jumpAddress.empty()) peer.SetJumpTarget(jumpAddress, static_cast<uint16_t>(jumpPort));
    std::printf("ready %u\n", peer.Port());
    std::fflush(stdout);

    int game = -1;
    if (!program.empty()) {
        const std::string portText = std::to_string(peer.Port());
        for (size_t at; (at = argument.find("%PORT%")) != std::string::npos;) argument.replace(at, 6, portText);
        game = sys::StartProcess(program, {argument});
        if (game < 0) {
            std::fprintf(stderr, "qx-fakeplatform: cannot start %s\n", program.c_str());
            return 1;
        }
    }
    const uint32_t start = sys::timeGetTime();
    size_t inboxRead = 0;  // bytes of the inbox taken so far
    for (;;) {
        peer.Poll(20);
        if (!inbox.empty() && peer.GamePort() != 0) {
            std::ifstream in(inbox, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.size() > inboxRead) {
                const size_t end = text.rfind('\n');
                if (end != std::string::npos && end >= inboxRead) {
                    size_t at = inboxRead;
                    for (size_t nl; at <= end && (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
                        std::string d;
                        try {
                            d = fakeplatform::ParseScripted(text.substr(at, nl - at));
                        } catch (const std::exception&) {
                        }
                        if (!d.empty()) peer.SendToGame(d);
                    }
                    inboxRead = end + 1;
                }
            }
        }
        if (game > 0 && sys::WaitForProcessEnd(game, 0) == sys::WaitResult::Ended) {
            if (log) std::fprintf(log, "exit\n");
            break;
        }
        if (sys::timeGetTime() - start >= static_cast<uint32_t>(limitMs)) {
            if (game > 0) {
                sys::TerminateProcess(game);
                if (log) std::fprintf(log, "limit\n");
            }
            break;
        }
    }
    if (log) std::fclose(log);
    return 0;
}
