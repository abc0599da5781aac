// Where the main camera stands, for the overlays that convert between device pixels and the
// world: the scene manager's camera when there is one, else the render device's view centre,
// else the origin. Engine world coordinates (y upward).
#pragma once

namespace quillon {

void MainCameraPosition(float& x, float& y);
// The render device's size, or 0 x 0 without one.
void ScreenDeviceSize(float& width, float& height);

}  // namespace quillon
