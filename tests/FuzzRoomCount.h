// What the fuzz targets of the two room lists leave out: a list declaring more rooms than a few
// hundred. Both readers make as many records as the list declares, up to 32767, whatever it
// holds, and link and exchange-sort them in quadratic time: about a second a list near the top
// of that range in the release build, half a minute under the sanitizers. That cost is the
// readers' by design; such a list takes the paths of a short list declaring more rooms than it
// holds, which the targets still run.
#pragma once

#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/xml/XmlElement.h"

namespace qx::fuzz {

constexpr double kMostFuzzedRooms = 256;

// Whether the document's room list (the root's first child element "room") declares more rooms
// than kMostFuzzedRooms in its "n", read as the readers read it.
inline bool DeclaresManyRooms(const platform::xml::Element& root) {
    if (!root) return false;
    for (const auto& child : root.ChildElements()) {
        if (child.Name() != u"room") continue;
        const auto n = child.Attribute(u"n");
        try {
            return n && platform::text::Val(*n) > kMostFuzzedRooms;
        } catch (const platform::sys::VbError&) {
            return false;  // a count beyond 32 bits: no list
        }
    }
    return false;
}

}  // namespace qx::fuzz
