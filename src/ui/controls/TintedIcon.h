#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace cindral::ui
{

/** An embedded SVG icon drawn in one colour: its black and white parts take the colour asked
    for. The recoloured copy is rebuilt only when the colour changes. */
class TintedIcon
{
public:
    /** Loads the icon from the embedded files; an unknown name leaves no icon. */
    void setAsset (const juce::String& assetName);

    bool isEmpty() const noexcept { return original == nullptr; }

    /** Makes the next draw recolour the icon even if its colour is unchanged. */
    void resetColour() noexcept { colour.reset(); }

    void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour newColour);

private:
    std::unique_ptr<juce::Drawable> original;
    std::unique_ptr<juce::Drawable> tinted;
    std::optional<juce::Colour> colour;
};

} // namespace cindral::ui
