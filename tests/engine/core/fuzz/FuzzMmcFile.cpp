// A .mmc definition file as it comes from the update server.
#include "tests/engine/core/fuzz/FuzzDefinitionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzz::RunDefinitionFile("mmc", data, size);
    return 0;
}
