// Update trees that the servers of a test serve: the descriptors of the platform and of one game,
// the room list, and a game package made by the package builder.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "launcher/common/LauncherTestFiles.h"
#include "platform/system/Md5.h"
#include "tools/patchpack/PatchPackWriter.h"

namespace qxtest {

inline std::string TreeDescriptor(const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::string x = "<?xml version=\"1.0\"?>\r\n<info";
    for (const auto& [k, v] : attributes) x += " " + k + "=\"" + v + "\"";
    return x + "/>\r\n";
}

inline std::string PublishPath(const std::string& rest) { return "/quarn_manage/xml/publish/" + rest; }

// Bytes that do not compress away, from a fixed seed.
inline std::string Noise(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// The game "tolmar" at version 1.0.0.5: its program, a compressed member and a plain member.
inline std::string GamePackage() {
    patchpack::Contents c;
    c.version = "1.0.0.5";
    c.path = "games\\tolmar";
    c.files = {{"games\\tolmar\\tolmar", "#!/bin/sh\nexit 0\n", false},
               {"games\\tolmar\\data\\cards.bin", std::string(200000, 'c') + Noise(3000, 7), true},
               {"games\\tolmar\\data\\noise.bin", Noise(150000, 11), false}};
    c.folders = {"games", "games\\tolmar", "games\\tolmar\\data"};
    return patchpack::Build(c);
}

struct UpdateTree {
    std::string room = "<?xml version=\"1.0\"?>\r\n<rooms><room rid=\"1\" name=\"r\"/></rooms>\r\n";
    std::string package;

    // The platform at 1.0.0.5 with nothing to install, and its room list.
    void WritePlatform(const std::string& srv, int32_t hallId) {
        WriteFile(srv + PublishPath(std::to_string(hallId) + "/1.0.0.5.xml"), TreeDescriptor({{"na", ""}, {"n", "0"}}));
        WriteFile(srv + PublishPath("newinfo.xml"), TreeDescriptor({{"c", platform::sys::Md5::Hex(room)}}));
        WriteFile(srv + PublishPath("room_info.xml"), room);
    }

    // A game ("tolmar", id 9 unless told): gameinfo.xml offering 1.0.0.5 from the given URLs, the package, and the
    // descriptor of 1.0.0.5 naming no package.
    void WriteGame(const std::string& srv, const std::vector<std::string>& urls, int32_t gameId = 9) {
        const std::string id = std::to_string(gameId);
        package = GamePackage();
        std::vector<std::pair<std::string, std::string>> a = {
            {"v", "1.0.0.5"}, {"na", "tolmar_1005.pkg"}, {"leng", std::to_string(package.size())},
            {"c", platform::sys::Md5::Hex(package)}, {"n", std::to_string(urls.size())}};
        for (size_t i = 0; i < urls.size(); ++i) a.push_back({"u" + std::to_string(i + 1), urls[i]});
        WriteFile(srv + PublishPath(id + "/gameinfo.xml"), TreeDescriptor(a));
        WriteFile(srv + "/packages/tolmar_1005.pkg", package);
        WriteFile(srv + PublishPath(id + "/1.0.0.5.xml"), TreeDescriptor({{"na", ""}, {"n", "0"}}));
    }
};

}  // namespace qxtest
