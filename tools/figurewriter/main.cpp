// qx-figurewriter <folder>: writes the sample figure pack figures.vnp / figures.pdp there, and
// with --files also the figure's files one by one (dealer.mesh, .skeleton, .anim, .model, .png).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/figurewriter/SkinnedFigure.h"

// The returned stream state covers the open as well as the write: a path that cannot be opened
// leaves the stream failed, the write then does nothing, and the result is false.
static bool Save(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qx-figurewriter <folder> [--files]\n");
        // Exit code 2 is kept for a missing folder argument; a failed write ends with 1.
        return 2;
    }
    const qx::figure::FigureFiles dealer = qx::figure::MakeDealerFigure();
    // The scale is passed explicitly because the default of 0 would leave the figure at 1.
    if (!qx::figure::WriteFigurePack(dealer, argv[1], "figures", qx::figure::kSampleDealerScale)) {
        std::fprintf(stderr, "qx-figurewriter: cannot write the pack in %s\n", argv[1]);
        return 1;
    }
    if (argc > 2 && std::strcmp(argv[2], "--files") == 0) {
        const std::string d = argv[1];
        // The chain stops at the first file that fails; those written before it stay in the
        // folder.
        bool ok = Save(d + "/dealer.mesh", dealer.mesh) && Save(d + "/dealer.skeleton", dealer.skeleton) &&
                  Save(d + "/dealer.anim", dealer.animation) && Save(d + "/dealer.model", dealer.model) &&
                  Save(d + "/dealer.png", dealer.texture);
        if (!ok) return 1;
    }
    return 0;
}
