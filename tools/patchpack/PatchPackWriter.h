// Makes patch packages for the launcher's installer: a stub of 307200 bytes, the file table
// (INI text in GBK, zero padding to 102400 bytes) and the members in slots of 1024 bytes
// (a member of L bytes takes 1024 * (L / 1024 + 1)). A compressed member is stored as a QRX
// file under its target name + ".xxx".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace patchpack {

struct Member {
    std::string target;    // relative path in the installation (UTF-8), as the table lists it
    std::string bytes;     // the file's content
    bool compress = false;  // store QRX-compressed as target + ".xxx"
};

// Faults the builder can write on purpose, for the installer's refusal tests and fuzz seeds.
struct Faults {
    bool noFilelong = false;                    // leave out section "filelong"
    std::map<size_t, std::string> lengths;      // member number (from 1) -> its "filelong" text
    std::map<std::string, std::string> counts;  // section -> its "num" text
    char tableFill = '\0';                      // the padding byte of the table region
    int64_t cutTo = -1;                         // cut the package to this many bytes (-1: whole)
    int16_t qrxHeadSize = 12;                   // the head-size field of compressed members
};

struct Contents {
    std::string version;  // [version] ver; may be empty
    std::string path;     // [version] path; may be empty
    std::vector<Member> files;
    std::vector<std::string> folders, kills, reggame, regsys;
    // Further raw table lines (section, key, value), written after the others (consecutive lines
    // of one section under one header); tests use them to make tables the writer would not.
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> extra;
    std::string stub;  // the stub's first bytes (the rest is zeros)
    Faults faults;
};

// What the builder is doing, told before each long step: a member of at least kProgressBytes
// added or compressed, a package that large written.
using Progress = std::function<void(const std::string& step)>;
constexpr size_t kProgressBytes = 8u << 20;

// The table text (UTF-8 before the GBK conversion), for inspection.
std::string TableText(const Contents& contents);

// The whole package. Throws std::runtime_error when the table does not fit its region.
std::string Build(const Contents& contents, const Progress& progress = {});

// Build() written to `file`; false when it cannot be written.
bool Write(const Contents& contents, const std::string& file, const Progress& progress = {});

// The package as an input of the installer's fuzz target: the table text's length (16 bits,
// little-endian), the text, the member data. A package with a non-zero table padding or cut
// short takes the long form: 0xFFFF, the text's length (16 bits), the padding byte, the cut
// size (32 bits, 0xFFFFFFFF for none), the text, the member data.
std::string FuzzSeed(const Contents& contents);

}  // namespace patchpack
