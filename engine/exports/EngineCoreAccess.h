// The one engine object of the library, or null before a start and after the stop. Every export
// asks here first, so that a call without an engine answers 0 or nothing instead of faulting.
#pragma once

namespace quillon {

class EngineCore;
class PlayerManager;
EngineCore* CurrentEngine();
// The running engine's player manager, or null without an engine.
PlayerManager* CurrentPlayers();

}  // namespace quillon
