/*
 * Finds out whether a program holds a local UDP port by joining two parts of /proc. The socket
 * table gives the inode numbers of sockets bound to the port, and the descriptor links of
 * processes with the wanted name are then searched for one of those numbers. Whatever cannot be
 * read counts as not holding the port.
 */
#include "platform/net/UdpPortOwner.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/system/Process.h"

namespace platform::net {

namespace {

std::string ReadWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // Copies to the end of the stream without asking for a size, since files in /proc report 0. A
    // file that cannot be opened gives an empty text.
    out << in.rdbuf();
    return out.str();
}

// Whether the process `pid` has one of `inodes` among its open descriptors.
bool ProcessHoldsSocket(int pid, const std::vector<uint64_t>& inodes) {
    // With error codes instead of exceptions, a process that ends during the search or denies
    // access simply yields false.
    std::error_code ec;
    const std::filesystem::path fdDir = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
    for (std::filesystem::directory_iterator it(fdDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(it->path(), linkError).string();
        // Socket links read like "socket:[12345]"; the number begins at index 8, right after the
        // bracket.
        if (linkError || target.rfind("socket:[", 0) != 0 || target.back() != ']') continue;
        const uint64_t inode = std::strtoull(target.c_str() + 8, nullptr, 10);
        if (std::find(inodes.begin(), inodes.end(), inode) != inodes.end()) return true;
    }
    return false;
}

}  // namespace

std::vector<uint64_t> LoopbackUdpInodes(std::string_view table, uint16_t port) {
    std::vector<uint64_t> inodes;
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        const size_t colon = local.find(':');
        // Eight address digits, a colon and four port digits make 13 characters, as in
        // "0100007F:14E9", whose port is 5353.
        if (colon != 8 || local.size() != 13) continue;
        // The address is printed as the 32-bit word in memory order: 127.0.0.1 reads "0100007F"
        // on this machine's byte order, and the port as four hexadecimal digits.
        const std::string address = local.substr(0, 8);
        char* end = nullptr;
        const unsigned long localPort = std::strtoul(local.c_str() + 9, &end, 16);
        // Text left after the digits means a malformed field, so the row is skipped.
        if (*end != '\0' || localPort != port) continue;
        const char* loopback = std::endian::native == std::endian::little ? "0100007F" : "7F000001";
        if (address != loopback && address != "00000000") continue;
        end = nullptr;
        const uint64_t number = std::strtoull(inode.c_str(), &end, 10);
        if (*end != '\0' || number == 0) continue;
        inodes.push_back(number);
    }
    return inodes;
}

bool IsUdpPortHeldBy(uint16_t port, std::string_view programName) {
    const std::string wanted = sys::ProgramName(programName);
    // The name must come without a folder: a programName with a slash is refused.
    if (wanted.empty() || port == 0 || programName.find('/') != std::string_view::npos) return false;
    const std::vector<uint64_t> inodes = LoopbackUdpInodes(ReadWholeFile("/proc/net/udp"), port);
    // Saves walking through the processes when nothing is bound to the port.
    if (inodes.empty()) return false;
    for (const sys::ProcessInfo& p : sys::ListProcesses())
        if (sys::ProgramName(p.name) == wanted && ProcessHoldsSocket(p.pid, inodes)) return true;
    return false;
}

}  // namespace platform::net
