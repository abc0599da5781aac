// qx-ptewriter OUTPUT.pte: writes the sample particle effects of the installation;
// qx-ptewriter table OUTPUT.pte: the game client's own effects.
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "tools/ptewriter/PteWriter.h"

int main(int argc, char** argv) {
    const bool table = argc == 3 && std::strcmp(argv[1], "table") == 0;
    if (argc != 2 && !table) {
        std::fprintf(stderr, "usage: %s [table] OUTPUT.pte\n", argv[0]);
        return 2;
    }
    std::vector<qx::ptewriter::Template> effects;
    if (table) {
        effects = qx::ptewriter::TableEffects();
    } else {
        effects = qx::ptewriter::SampleEffects();
        for (auto& t : qx::ptewriter::JadeEffects()) effects.push_back(std::move(t));
    }
    const char* out = argv[argc - 1];
    if (!qx::ptewriter::SaveFile(out, qx::ptewriter::WriteFile(effects))) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return 0;
}
