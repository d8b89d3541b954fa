/*
 * Draws a drawable in a single requested tint, recolouring a private copy so the original stays
 * unchanged and reusing that copy until the asset or colour changes.
 */
#include "ui/controls/TintedIcon.h"

#include "ui/resources/ResourceCache.h"

namespace cindral::ui
{

void TintedIcon::setAsset (const juce::String& assetName)
{
    original = assetName.isNotEmpty() ? ResourceCache::getInstance().getDrawable (assetName) : nullptr;
    tinted.reset();
    // Forgetting the colour forces draw() to build a new copy, even for the same tint.
    colour.reset();
}

void TintedIcon::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour newColour)
{
    if (original == nullptr)
        return;

    if (colour != newColour)
    {
        tinted = original->createCopy();
        // Only exact black and white are replaced; other colours keep their own look.
        tinted->replaceColour (juce::Colours::black, newColour);
        tinted->replaceColour (juce::Colours::white, newColour);
        colour = newColour;
    }

    tinted->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

} // namespace cindral::ui
