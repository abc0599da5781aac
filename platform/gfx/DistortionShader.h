// interface stable
// The one pixel program of the system: the ps.1.4 distortion shader of the particle renderer.
// The engine hands `kDistortionShaderSource` to AssembleShader and the tokens to
// IDevice::CreatePixelShader. The assembler recognises exactly this program (blank space,
// line endings, letter case and comments do not matter) and refuses every other text.
//
// What the program computes, per pixel, with c1 = (-1, 1, 0, 1) and c2 = (0.05, 0.05, 0, 1):
//   s = stage 0 texture at coordinate set 0 (offset map in red/green, strength in alpha)
//   p = coordinate set 1, divided by its w (screen position in texture units)
//   k = coordinate set 2 .xy * c1.xy                      (per-vertex strength, red mirrored)
//   p.xy += (2 s.rg - 1) * k * s.a
//   discard when s.a - 0.05 < 0
//   colour = stage 1 texture at p.xy, alpha 1
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

inline constexpr std::string_view kDistortionShaderSource =
    "ps.1.4\n"
    "def c1, -1.0, 1.0, 0.0, 1.0\n"
    "def c2, 0.05, 0.05, 0.0, 1.0\n"
    "texld r0, t0\n"
    "texcrd r1.rgb, t1_dw.xyw\n"
    "texcrd r2.rgb, t2\n"
    "mul r2.rg, r2, c1\n"
    "mul r3.rg, r0_bx2, r2\n"
    "mad r1.rg, r3, r0.a, r1\n"
    "sub r4, r0.a, c2\n"
    "phase\n"
    "texld r1, r1\n"
    "texkill r4\n"
    "mov r0.rgb, r1\n"
    "+mov r0.a, c1.a\n";

// Token stream of the assembled distortion program (what CreatePixelShader accepts).
inline constexpr uint32_t kDistortionShaderTokens[] = {0xFFFF0104u, 0x53445851u /* program id */, 0x0000FFFFu};

// Assembles `source` (flags are accepted and ignored). On success fills `tokens`; on failure
// answers kErrInvalidCall and, when `errors` is given, a short message.
Result AssembleShader(std::string_view source, uint32_t flags, std::vector<uint32_t>* tokens,
                      std::string* errors);

}  // namespace platform::gfx
