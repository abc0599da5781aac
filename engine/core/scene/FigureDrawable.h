// A figure sprite that draws itself: the render device hands it the device when its render
// group comes (figures of render groups are sprites of the figure kind).
#pragma once

namespace quillon {

class RenderDevice;

class FigureDrawable {
public:
    virtual ~FigureDrawable() = default;
    virtual void DrawFigure(RenderDevice& device) = 0;
};

}  // namespace quillon
