// Who holds a local UDP port: the sockets bound to 127.0.0.1 (or to every address) at a port,
// from the kernel's socket table (/proc/net/udp), matched to the processes whose open files
// include them. Only processes whose descriptors this process may read are seen (the own
// user's).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::net {

// Socket inode numbers of the IPv4 UDP sockets bound to 127.0.0.1:port or 0.0.0.0:port, read
// from a table in the format of /proc/net/udp.
std::vector<uint64_t> LoopbackUdpInodes(std::string_view table, uint16_t port);

// Whether a running process of the program `programName` (compared as platform::sys::
// ProgramName compares) holds a UDP socket bound to 127.0.0.1:port or 0.0.0.0:port.
bool IsUdpPortHeldBy(uint16_t port, std::string_view programName);

}  // namespace platform::net
