// qx-uiwriter skin <skin.desc> <UI folder>: writes <UI folder>/Skin.xml (the Base64 skin
//     document) and <UI folder>/skin.png (the skin bitmap drawn from the description's art).
// qx-uiwriter act <images.desc> <pack file>: writes an "Act" image pack.
// qx-uiwriter ui <window description.xml> <UI file> [<windows.xml>]: a readable UTF-8 UI
//     description made GBK and written as Base64 in CR LF lines, as the clients read their UI
//     files; the windows of <windows.xml> take the places of the description's windows of their
//     names (WindowOverrides.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/packwriter/ImageMaker.h"
#include "tools/uiwriter/Base64.h"
#include "tools/uiwriter/GbkText.h"
#include "tools/uiwriter/UiDescription.h"
#include "tools/uiwriter/WindowOverrides.h"

namespace {

bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

std::string ReadText(const std::string& path) {
    const auto bytes = qx::packwriter::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[1]) == "ui")) {
        std::fprintf(stderr, "usage: %s skin <skin.desc> <UI folder> | act <images.desc> <pack file> | ui <description.xml> <UI file> [<windows.xml>]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1], desc = argv[2], out = argv[3];
    const std::string baseDir = std::filesystem::path(desc).parent_path().string();
    std::string error;
    try {
        if (mode == "skin") {
            qx::uiwriter::SkinSpec spec;
            std::string art;
            if (!qx::uiwriter::ParseSkinDescription(ReadText(desc), &spec, &art, &error)) {
                std::fprintf(stderr, "%s: %s\n", desc.c_str(), error.c_str());
                return 1;
            }
            if (!art.empty() && art[0] != '/') art = baseDir + "/" + art;
            const auto png = qx::packwriter::MakeArtImage(ReadText(art));
            if (png.empty()) {
                std::fprintf(stderr, "%s: cannot draw the skin bitmap\n", art.c_str());
                return 1;
            }
            std::filesystem::create_directories(out);
            const std::string file = qx::uiwriter::SkinFile(spec);
            return WriteFile(out + "/Skin.xml", file.data(), file.size()) &&
                           WriteFile(out + "/skin.png", png.data(), png.size())
                       ? 0
                       : 1;
        }
        if (mode == "ui") {
            std::string text = ReadText(desc);
            if (argc == 5) {
                text = qx::uiwriter::ReplaceWindows(text, ReadText(argv[4]), &error);
                if (text.empty()) {
                    std::fprintf(stderr, "%s: %s\n", argv[4], error.c_str());
                    return 1;
                }
            }
            const std::string gbk = qx::uiwriter::StrictUtf8ToGbk(text, desc);
            const std::string file = qx::uiwriter::Base64Encode(std::vector<uint8_t>(gbk.begin(), gbk.end()));
            const auto folder = std::filesystem::path(out).parent_path();
            if (!folder.empty()) std::filesystem::create_directories(folder);
            return WriteFile(out, file.data(), file.size()) ? 0 : 1;
        }
        if (mode == "act") {
            qx::uiwriter::ActPackSpec spec;
            if (!qx::uiwriter::ParsePackDescription(ReadText(desc), baseDir, &spec, &error)) {
                std::fprintf(stderr, "%s: %s\n", desc.c_str(), error.c_str());
                return 1;
            }
            const auto bytes = qx::uiwriter::WriteActPack(spec);
            std::filesystem::create_directories(std::filesystem::path(out).parent_path());
            return WriteFile(out, bytes.data(), bytes.size()) ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
