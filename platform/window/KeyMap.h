// Turns X key symbols (GDK key values) into virtual-key codes and tells which keys are
// "extended" (bit 24 of a key message's lParam).
#pragma once

namespace platform::window {

// The virtual-key code of an unshifted X key symbol (the symbol of the key's first level,
// so '1' and not '!'); 0 for a key without one.
unsigned VirtualKeyFromKeysym(unsigned keysym);

// Whether a virtual key sits on the extended part of the keyboard (arrows, the block above
// them, the right-hand Ctrl and Alt, the keypad's divide key).
bool IsExtendedKey(unsigned keysym);

}  // namespace platform::window
