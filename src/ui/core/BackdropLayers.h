#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cindral::ui
{

/** A panel whose lowest layers depend only on its size and layout (its wells, a grid, the lines
    along its edge). A window that keeps a cached backdrop paints them there once, and the panel
    then paints only what lies above them, which saves redrawing a large well under every frame
    of a meter or a spectrum. On its own, the panel paints them itself. */
class BackdropLayers
{
public:
    virtual ~BackdropLayers() = default;

    /** Paints the layers in the panel's own coordinates. */
    virtual void paintBackdropLayers (juce::Graphics& g) const = 0;

    /** Told by a window whose backdrop now holds the layers. */
    void setBackdropLayersPaintedBelow (bool paintedBelow) noexcept { backdropLayersPaintedBelow = paintedBelow; }

protected:
    void paintBackdropLayersUnlessBelow (juce::Graphics& g) const
    {
        if (! backdropLayersPaintedBelow)
            paintBackdropLayers (g);
    }

private:
    bool backdropLayersPaintedBelow = false;
};

} // namespace cindral::ui
