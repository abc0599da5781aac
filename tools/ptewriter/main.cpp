// qx-ptewriter OUTPUT.pte: writes the sample particle effects of the installation.
#include <cstdio>

#include "tools/ptewriter/PteWriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.pte\n", argv[0]);
        return 2;
    }
    if (!qx::ptewriter::SaveFile(argv[1], qx::ptewriter::WriteFile(qx::ptewriter::SampleEffects()))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
