// qx-mapwriter lobby <file>: writes the platform client's lobby map; qx-mapwriter table <file>
// the game client's table map.
#include <cstdio>
#include <cstring>

#include "tools/mapwriter/LobbyMap.h"
#include "tools/mapwriter/TableMap.h"

int main(int argc, char** argv) {
    const bool lobby = argc == 3 && std::strcmp(argv[1], "lobby") == 0;
    const bool table = argc == 3 && std::strcmp(argv[1], "table") == 0;
    if (!lobby && !table) {
        std::fprintf(stderr, "usage: qx-mapwriter lobby|table <file>\n");
        return 2;
    }
    qx::mapwriter::WriteMapFile(argv[2], lobby ? qx::mapwriter::LobbyMap() : qx::mapwriter::TableMap());
    return 0;
}
