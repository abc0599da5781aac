// A .cfg definition file as it comes from the update server.
#include "tests/engine/core/fuzz/FuzzDefinitionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzz::RunDefinitionFile("cfg", data, size);
    return 0;
}
