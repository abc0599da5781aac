/*
 * Keeps the process-wide pointer to the current lighting, not owned and null until set.
 */
#include "engine/core/scene/SceneLighting.h"

namespace quillon {

namespace {
SceneLighting* g_lighting = nullptr;
}  // namespace

SceneLighting* SceneLighting::Current() { return g_lighting; }
void SceneLighting::SetCurrent(SceneLighting* lighting) { g_lighting = lighting; }

}  // namespace quillon
