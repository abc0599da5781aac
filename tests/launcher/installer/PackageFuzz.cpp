// Outside bytes as a patch package: the first two bytes give the length of the file table text,
// the table text follows, and the rest is the member data. The long form (first two bytes
// 0xFFFF) then gives the text's length (16 bits), the byte that pads the table region and the
// size the package is cut to (32 bits, 0xFFFFFFFF for none) before the text, so that tables
// without their zero byte and packages cut short are reached too (the package builder's
// FuzzSeed writes both forms).
//
// The installer runs on a fresh installation folder that holds the package itself
// (patch/p.pkg), the launcher and its libraries, and a symbolic link "data" to a folder outside.
// Whatever the table says, nothing may appear or change outside the installation, the package
// and the launcher's files stay as they were, and the installer's own files are gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "launcher/Mod_AutoRelease.h"
#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "platform/text/TextCodec.h"
#include "tests/FuzzWorkName.h"

namespace fs = std::filesystem;

namespace {

size_t Count(const fs::path& dir) {
    size_t n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++n;
    return n;
}

std::string Content(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return "<missing>";
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void Put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string MakePackage(const uint8_t* data, size_t size) {
    auto u16 = [data](size_t at) { return size_t{data[at]} | (size_t{data[at + 1]} << 8); };
    size_t at = 2;
    char fill = '\0';
    uint64_t cut = UINT64_MAX;
    size_t tableLength = u16(0);
    if (tableLength == 0xFFFF) {
        if (size < 9) return {};
        tableLength = u16(2);
        fill = static_cast<char>(data[4]);
        const uint32_t c = data[5] | (data[6] << 8) | (data[7] << 16) | (uint32_t{data[8]} << 24);
        if (c != 0xFFFFFFFFu) cut = c;
        at = 9;
    }
    tableLength = std::min(tableLength, size - at);
    std::string package(static_cast<size_t>(Mod_AutoRelease::kStubSize), '\0');
    package.append(reinterpret_cast<const char*>(data) + at, tableLength);
    package.resize(static_cast<size_t>(Mod_AutoRelease::kMembersStart), fill);
    package.append(reinterpret_cast<const char*>(data) + at + tableLength, size - at - tableLength);
    if (cut < package.size()) package.resize(static_cast<size_t>(cut));
    return package;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string package = MakePackage(data, size);
    if (package.empty()) return 0;

    static const struct Base {
        fs::path path;
        Base() {
            path = fs::temp_directory_path() / qx::fuzz::ProcessScratchName("qx-fuzz-package-");
            fs::remove_all(path);
            fs::create_directory(path);
        }
        ~Base() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } baseFolder;
    const fs::path& base = baseFolder.path;
    // base/outside/{witness, linked/witness, inst/} with inst the installation.
    const fs::path outside = base / "outside", inst = outside / "inst", linked = outside / "linked";
    fs::remove_all(outside);
    fs::create_directories(inst / "games" / "tolmar");
    fs::create_directories(inst / "patch");
    fs::create_directories(linked);
    Put(outside / "witness", "w");
    Put(linked / "witness", "l");
    fs::create_directory_symlink(linked, inst / "data");
    Put(inst / "ver.ini", "[ver]\r\nver=1.0.0.1\r\n");
    for (const char* f : Mod_AutoRelease::kLauncherFiles) Put(inst / f, f);
    Put(inst / "patch" / "p.pkg", package);

    Mod_Function::SetAppPath(inst.string());
    Mod_Main::GameID = 16777217;
    std::u16string version;
    Mod_AutoRelease::Init_f(platform::text::FromUtf8((inst / "patch" / "p.pkg").string()), u"/", version);

    if (Count(outside) != 3 || Count(base) != 1 || Count(linked) != 1) std::abort();
    if (Content(outside / "witness") != "w" || Content(linked / "witness") != "l") std::abort();
    if (!fs::is_symlink(inst / "data")) std::abort();
    for (const char* f : Mod_AutoRelease::kLauncherFiles) {
        if (!fs::is_regular_file(inst / f)) std::abort();  // never killed (a member may replace one)
    }
    if (Content(inst / "patch" / "p.pkg") != package) std::abort();
    if (fs::exists(inst / "tmpb.ini")) std::abort();  // gone whatever the outcome
    // Nothing here can make the swaps fail, so no installation is left to finish.
    if (fs::exists(Mod_AutoRelease::JournalPath())) std::abort();
    return 0;
}
