// The one engine object of the library, or null before a start and after the stop. Every export
// asks here first, so that a call without an engine answers 0 or nothing instead of faulting.
#pragma once

namespace quillon {

class EngineCore;
EngineCore* CurrentEngine();

}  // namespace quillon
