// Moving a window together with its controls. Controls are placed in screen pixels, not relative
// to their window, so a window moved alone would leave its controls behind: ControlMove moves the
// window of a `Forms` record and shifts every control of the record by the offset the window
// really moved (read back, as the window's setters add the interface offset of its alignment).
// The scroll bars of `Sliders` keep their place (the forms pass leaves them out too).
#pragma once

#include <cstdint>

class clsInterFace {
public:
    // `findex` the window number (16-bit), `FLeftA`/`FTopA` its new position (32-bit); numbers of
    // any kind, converted with rounding (error 6 when out of range). Window 0, or the window's
    // present place, changes nothing. A window number with no record is error 9, and a command
    // panel or tree view pushed outside 16 bits is error 6: both reach the caller.
    void ControlMove(double findex, double FLeftA, double FTopA);
};

// The program's one instance, made on first use.
clsInterFace& InterFace();
