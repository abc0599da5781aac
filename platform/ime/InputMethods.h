// The desktop's input-method service, as far as the toolkit's input-method object uses it: the
// user's list of engines (keyboard layouts and input methods) and the one in use, the full-shape
// and full-symbol modes of the engine in use, and the candidate page it shows. On Linux this is
// IBus: ConnectIBus talks to the daemon of the session (IBUS_ADDRESS, else the address file IBus
// writes) and keeps one input context of its own, which it focuses while it is connected, so that
// the engine in use reports its modes and its candidate page to this service.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ime {

enum class Mode { FullShape, FullSymbol };

class InputMethods {
public:
    virtual ~InputMethods() = default;
    // The user's engines in the user's order (IBus names, "xkb:us::eng", "pinyin", ...); empty
    // when none is configured.
    virtual std::vector<std::string> Engines() = 0;
    // The engine in use; empty when none is.
    virtual std::string CurrentEngine() = 0;
    // False when the service refuses the engine (an unknown name).
    virtual bool SelectEngine(const std::string& name) = 0;
    // Whether the mode is on; nothing when the engine in use does not offer it.
    virtual std::optional<bool> ModeState(Mode mode) = 0;
    // Switches the mode over and returns once the engine has reported its new state (or after a
    // bound of a few seconds). False when the engine in use does not offer the mode.
    virtual bool ToggleMode(Mode mode) = 0;
    // The candidates of the page shown, in order; empty while no candidate page is shown.
    virtual std::vector<std::u16string> CandidatePage() = 0;
};

// True for an engine that is a keyboard layout rather than an input method (IBus names these
// "xkb:layout:variant:language").
bool IsKeyboardLayout(std::string_view engine);

// Connects to the IBus daemon of the session; null and `error` set when none runs.
std::unique_ptr<InputMethods> ConnectIBus(std::string* error);

}  // namespace platform::ime
