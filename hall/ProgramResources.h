// The program's resources: pictures compiled into the platform client (the system windows'
// GIF pictures, painted at build time by qx-gifpaint) and `SaveFileFromRes`, which puts one on
// an image control or as a window's background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/window/Types.h"

// One entry of the table (the generated source defines it).
struct ProgramResource {
    int id;
    const char* type;
    const char* bytes;
    size_t size;
};
extern const ProgramResource kProgramResources[];
extern const size_t kProgramResourceCount;

// The bytes of resource `id` of `type` (compared without regard to letter case); empty when the
// program has none.
std::span<const uint8_t> FindProgramResource(int id, std::string_view type);

namespace Mod_Function {

// Puts resource `id` of `type` on `control`, decoded in memory: an image control shows it as its
// picture (named "res:<id>.<type>"), a window as its background, drawn from the top-left corner.
// Returns 1. A failing step is logged under "SaveFileFromRes" and "Mod_Function" and the next one
// runs: an unknown resource leaves the control as it was.
int32_t SaveFileFromRes(int id, const std::u16string& type, platform::window::HWND control);

}  // namespace Mod_Function
