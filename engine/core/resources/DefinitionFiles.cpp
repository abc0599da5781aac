/*
 * Holds the one shared pointer that Current hands out; it starts null and is not owned here.
 */
#include "engine/core/resources/DefinitionFiles.h"

namespace quillon {

namespace {
DefinitionFiles* g_definitionFiles = nullptr;
}  // namespace

DefinitionFiles* DefinitionFiles::Current() { return g_definitionFiles; }
void DefinitionFiles::SetCurrent(DefinitionFiles* files) { g_definitionFiles = files; }

}  // namespace quillon
