#pragma once

#include "support/ReferenceImage.h"
#include "ui/editor/EditorLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace cindral::test
{

/** The full layout's controls and module plates from the editor's layout table, in the pixels
    of an image of the whole editor drawn at `scale`. */
inline std::vector<ImageRegion> editorLayoutRegions (float scale)
{
    namespace layout = ui::layout;
    std::vector<ImageRegion> regions;
    const auto add = [&] (const juce::String& name, layout::Box box)
    {
        regions.push_back ({ name, (box.toFloat() * scale).getSmallestIntegerContainer() });
    };

    for (const auto& plate : layout::modulePlates)
        add (plate.title, plate.bounds);

    const std::pair<const char*, const layout::Box*> controls[] {
        { "top bar", &layout::topNav }, { "mascot", &layout::roosterHero }, { "spectrum", &layout::spectrumPanel },
        { "note readout", &layout::keyReadout }, { "shape strip", &layout::shapeStrip }, { "LFO", &layout::lfoPanel },
        { "stereo", &layout::stereoPanel }, { "footer", &layout::footerBar }, { "frequency knob", &layout::freqKnob },
        { "focus knob", &layout::resonanceKnob }, { "snap knob", &layout::snapKnob }, { "mix knob", &layout::mixKnob },
        { "drive strip", &layout::drivePlaceStrip }, { "delta switch", &layout::deltaSwitch },
        { "auto snap strip", &layout::autoSnapStrip }, { "range low knob", &layout::keyLowKnob },
        { "range high knob", &layout::keyHighKnob }, { "sense knob", &layout::keySenseKnob },
        { "scatter amount knob", &layout::scatterAmtKnob }, { "scatter switch", &layout::scatterOnSwitch },
        { "roll button", &layout::rollButton }, { "low cut knob", &layout::lowcutKnob }, { "dice button", &layout::diceButton },
    };
    for (auto [name, box] : controls)
        add (name, *box);

    return regions;
}

inline juce::String nameOf (const juce::Component& component)
{
    if (component.getTitle().isNotEmpty())
        return component.getTitle();
    return component.getName().isNotEmpty() ? component.getName() : juce::String ("control");
}

/** The oven around the mascot, whose wheel and spit cranks turn and whose elements pulse at any
    heat, in the pixels of the whole editor drawn at `scale`: two pictures taken a moment apart
    differ there. */
inline juce::Rectangle<int> ovenInterior (float scale)
{
    const juce::Rectangle<int> chamberInMascot { 30, 21, 200, 200 };
    return ((chamberInMascot + ui::layout::roosterHero.getPosition()).toFloat() * scale).getSmallestIntegerContainer();
}

/** The LFO's preview, whose playhead runs while a host's transport does, in the pixels of the
    whole editor drawn at `scale` (the panel's preview below its title, with the playhead's dot). */
inline juce::Rectangle<int> lfoPreview (float scale)
{
    const juce::Rectangle<int> previewInPanel { 16, 126, 388, 72 };
    return ((previewInPanel.expanded (4) + ui::layout::lfoPanel.getPosition()).toFloat() * scale).getSmallestIntegerContainer();
}

/** Every visible component under `root`, in `root`'s pixels: the controls the panels place
    themselves (the LFO's depth knobs, the output's switches) as well as the table's. */
inline std::vector<ImageRegion> componentRegions (juce::Component& root)
{
    constexpr int smallest = 4;
    std::vector<ImageRegion> regions;
    const std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;

            const auto area = root.getLocalArea (child, child->getLocalBounds());
            if (area.getWidth() >= smallest && area.getHeight() >= smallest)
                regions.push_back ({ nameOf (*child), area });
            collect (*child);
        }
    };
    collect (root);
    return regions;
}

} // namespace cindral::test
