// qx-ptewriter OUTPUT.pte: writes the sample particle effects of the installation.
#include <cstdio>
#include <utility>
#include <vector>

#include "tools/ptewriter/PteWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.pte\n", argv[0]);
        return 2;
    }
    std::vector<qx::ptewriter::Template> effects = qx::ptewriter::SampleEffects();
    for (auto& t : qx::ptewriter::JadeEffects()) effects.push_back(std::move(t));
    if (!qx::ptewriter::SaveFile(argv[1], qx::ptewriter::WriteFile(effects))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
