// qx-mapwriter lobby <file>: writes the platform client's lobby map.
#include <cstdio>
#include <cstring>

#include "tools/mapwriter/LobbyMap.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "lobby") != 0) {
        std::fprintf(stderr, "usage: qx-mapwriter lobby <file>\n");
        return 2;
    }
    qx::mapwriter::WriteMapFile(argv[2], qx::mapwriter::LobbyMap());
    return 0;
}
