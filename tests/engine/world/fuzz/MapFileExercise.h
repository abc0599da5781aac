// What the engine does with a map file from the update server, in one go: read, changed to, asked
// about, searched for paths on each walk layer and its mini-map pictures decoded, on a scene
// without a drawing device. The fuzz target and the world benchmark run it.
#pragma once

#include <string>

namespace quillon::test {

void ExerciseMapFile(const std::string& path);

}  // namespace quillon::test
