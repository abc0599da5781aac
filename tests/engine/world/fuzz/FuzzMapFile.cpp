// A map file as it comes from the update server, put through what the engine does with one.
#include "tests/engine/core/fuzz/FuzzFiles.h"
#include "tests/engine/world/fuzz/MapFileExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::test::ExerciseMapFile(quillon::fuzz::WriteTemp("fuzz.map", data, size));
    return 0;
}
