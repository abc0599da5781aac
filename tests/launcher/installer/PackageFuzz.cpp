// Outside bytes as a patch package: the first two bytes give the length of the file table text,
// the table text follows, and the rest is the member data. The installer runs on a fresh
// installation folder; whatever the table says, nothing may appear or change outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/Mod_AutoRelease.h"
#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

size_t Count(const fs::path& dir) {
    size_t n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t tableLength = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    std::string package(static_cast<size_t>(Mod_AutoRelease::kStubSize), '\0');
    package.append(reinterpret_cast<const char*>(data) + 2, tableLength);
    package.resize(static_cast<size_t>(Mod_AutoRelease::kMembersStart), '\0');
    package.append(reinterpret_cast<const char*>(data) + 2 + tableLength, size - 2 - tableLength);

    static const struct Base {
        fs::path path;
        Base() {
            std::string tmpl = (fs::temp_directory_path() / "qx-fuzz-package-XXXXXX").string();
            if (!::mkdtemp(tmpl.data())) std::abort();
            path = tmpl;
        }
        ~Base() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } baseFolder;
    const fs::path& base = baseFolder.path;
    // base/outside/{pkg, witness}, base/outside/inst/ the installation.
    const fs::path outside = base / "outside", inst = outside / "inst";
    fs::remove_all(outside);
    fs::create_directories(inst / "games" / "tolmar");
    std::ofstream(outside / "witness") << "w";
    std::ofstream(inst / "ver.ini") << "[ver]\r\nver=1.0.0.1\r\n";
    std::ofstream(outside / "p.pkg", std::ios::binary) << package;

    Mod_Function::SetAppPath(inst.string());
    Mod_Main::GameID = 16777217;
    std::u16string version;
    Mod_AutoRelease::Init_f(platform::text::FromUtf8((outside / "p.pkg").string()), u"/", version);

    if (Count(outside) != 3 || Count(base) != 1) std::abort();  // pkg, witness, inst only
    std::ifstream w(outside / "witness");
    std::string text;
    w >> text;
    if (text != "w") std::abort();
    if (fs::exists(inst / "tmpb.ini")) std::abort();  // gone whatever the outcome
    // Nothing here can make the swaps fail, so no installation is left to finish.
    if (fs::exists(Mod_AutoRelease::JournalPath())) std::abort();
    return 0;
}
