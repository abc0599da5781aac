// The platform client's system-window pictures, painted: the login window (background 288,
// loading picture 289, login button 301-303, close button 304-305, remember tick 311), the
// registration window (its background, submit 401-403, sex choice 404-405, marks 408-409,
// fill-in-again 414-415, close 416-417) and the tip box (background 411, OK button 412-413).
// A control's pictures are painted over the part of its window's background they cover, so
// that they sit in it seamlessly.
#pragma once

#include <map>
#include <memory>

#include "tools/gifpaint/GlyphPainter.h"
#include "tools/skinpaint/Painter.h"

namespace qx::gifpaint {

// The registration window's own background (part of its design, not one of the numbered
// pictures its code loads) gets this number in the table.
constexpr int kRegistBackground = 400;

std::map<int, std::unique_ptr<skinpaint::Canvas>> PaintPictures(GlyphPainter& text);

}  // namespace qx::gifpaint
