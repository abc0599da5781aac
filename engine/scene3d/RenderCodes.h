// The 3D side's own codes (blend operations and sources, blend factors, compare functions,
// filters, addressing, cull/shade/fill modes, pixel formats, lock codes, primitive types) and
// the device values they stand for. Where the device lacks a capability a code asks for, the
// mapping falls back as noted.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace quillon::render_codes {

namespace gfx = platform::gfx;

// Blend operation 1..15 -> stage operation; 14 (dot3) and 15 (lerp) become modulate on a device
// that does not list them; other codes 0.
uint32_t StageOperation(int32_t op, const gfx::Caps& caps);
// Source 1 current, 2 texture, 3 diffuse, 4 specular, 5 texture factor; other codes diffuse.
uint32_t StageArgument(int32_t source);
// Blend factor 1..10 -> device blend; other codes 0x7FFFFFFF.
uint32_t BlendFactor(int32_t factor);
// Compare function 1..8 -> device compare; other codes 0.
uint32_t CompareFunction(int32_t code);
// Minification (magnify false) or magnification filter: 0/1 point, 2 linear, 3 anisotropic,
// each falling back to the best lower one the device lists; other codes none.
uint32_t Filter(int32_t code, bool magnify, const gfx::Caps& caps);
// Mip filter: 0 none, 1 point, 2/3 linear, with the same fall-back ending at none.
uint32_t MipFilter(int32_t code, const gfx::Caps& caps);
// Address 1 wrap, 2 mirror, 3 clamp, 4 border (clamp without border addressing); other clamp.
uint32_t Address(int32_t code, const gfx::Caps& caps);
// Cull 1 none, 2 counter-clockwise, 3 clockwise, other 0.
uint32_t Cull(int32_t code);
// Shade 0 flat, 1 Gouraud, 2 Phong, other flat.
uint32_t Shade(int32_t code);
// Fill 1 point, 2 wireframe, 3 solid, other 0x7FFFFFFF.
uint32_t Fill(int32_t code);
// Engine pixel format code -> device format (Unknown for codes without one).
gfx::Format PixelFormat(int32_t code);
// Lock code of a hardware buffer with the given usage bits (2 dynamic, 4 write-only,
// 8 discardable) -> device lock flags.
uint32_t LockFlags(int32_t lockCode, uint32_t usage);
// Usage bits -> device usage: dynamic needs both 2 and 8; 4 adds write-only.
uint32_t DeviceUsage(uint32_t usage);
// Primitives of an operation type (1 points .. 6 fan) over n vertices or indices; 0 for other
// types.
uint32_t PrimitiveCount(int32_t operationType, uint32_t n);

}  // namespace quillon::render_codes
