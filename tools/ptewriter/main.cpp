// qx-ptewriter OUTPUT.pte: writes the sample particle effects of the installation;
// qx-ptewriter table OUTPUT.pte: the game client's own effects.
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/ptewriter/PteWriter.h"

int main(int argc, char** argv) {
    const bool table = argc == 3 && std::strcmp(argv[1], "table") == 0;
    if (argc != 2 && !table) {
        std::fprintf(stderr, "usage: %s [table] OUTPUT.pte\n", argv[0]);
        return 2;
    }
    const std::vector<qx::ptewriter::Template> effects = table ? qx::ptewriter::TableEffects() : qx::ptewriter::SampleEffects();
    const char* out = argv[argc - 1];
    if (!qx::ptewriter::SaveFile(out, qx::ptewriter::WriteFile(effects))) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return 0;
}
