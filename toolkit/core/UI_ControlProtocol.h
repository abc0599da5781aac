// The member set every toolkit control offers by itself (the controls share no base class):
// a position and size, visibility, a per-frame draw and, for the controls that answer the
// mouse, a per-frame poll that returns a UI_HitCode. Hosts written against this concept can
// hold any control.
#pragma once

#include <concepts>
#include <cstdint>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

template <class C>
concept UI_ControlProtocol = requires(C& c, const C& cc) {
    cc.Left();
    cc.Top();
    cc.width();
    cc.height();
    { cc.Visible() } -> std::convertible_to<int16_t>;
    c.SetVisible(int16_t{});
    c.Render();
};

// A control that also answers the host's mouse poll with a hit code.
template <class C>
concept UI_PolledControl = UI_ControlProtocol<C> && requires(C& c) {
    { c.MouseIn(0.0f, 0.0f, int16_t{}, int16_t{}, int16_t{}) } -> std::convertible_to<int32_t>;
};

}  // namespace toolkit
