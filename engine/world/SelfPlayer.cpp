#include "engine/world/SelfPlayer.h"

namespace quillon {

void SelfPlayer::UpdateSelf() {}

}  // namespace quillon
