#pragma once

#include "plugin/CindralProcessor.h"
#include "ui/core/AnimationManager.h"
#include "ui/core/UIContext.h"
#include "ui/resources/ResourceCache.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace cindral::ui::test
{

/** What an editor hands its controls: a processor, the clock and the context over both. */
struct EditorHarness
{
    CindralProcessor processor;
    AnimationManager animations;
    UIContext context { processor, processor.getParameters(), processor.getParameterCache(), animations };

    juce::RangedAudioParameter& parameter (int index)
    {
        auto* found = findParameter (context, index);
        EXPECT_NE (found, nullptr);
        return *found;
    }

    void setPlain (int index, float plainValue)
    {
        auto& p = parameter (index);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    float plain (int index)
    {
        auto& p = parameter (index);
        return p.convertFrom0to1 (p.getValue());
    }
};

/** Synthetic pointer events on the desktop's main mouse source, in the component's coordinates. */
struct Pointer
{
    explicit Pointer (juce::Component& target) : component (target) {}

    juce::MouseEvent event (juce::Point<float> position,
                            juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                            int clicks = 1) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now,
                 downPosition, now, clicks, position != downPosition };
    }

    void press (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        downPosition = position;
        component.mouseDown (event (position, modifiers));
    }

    void drag (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        component.mouseDrag (event (position, modifiers));
    }

    void release (juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        component.mouseUp (event (position, modifiers));
    }

    void click (juce::Point<float> position)
    {
        press (position);
        release (position);
    }

    void doubleClick (juce::Point<float> position)
    {
        downPosition = position;
        component.mouseDoubleClick (event (position, juce::ModifierKeys::leftButtonModifier, 2));
    }

    void wheel (juce::Point<float> position, float deltaY)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = deltaY;
        component.mouseWheelMove (event (position, {}), wheel);
    }

    void move (juce::Point<float> position)
    {
        component.mouseMove (event (position, {}));
    }

    juce::Component& component;
    juce::Point<float> downPosition;
};

/** Runs the clock until every run of every tween has finished, and has the artwork in that a
    window decodes in the background (the mascot's sharp sheet, decoded once a scale wants it),
    so that what is painted next is the settled look at any scale. */
inline void settle (AnimationManager& animations)
{
    for (int tick = 0; tick < 20; ++tick)
        animations.tick (AnimationManager::kMaximumTickSeconds);
    ResourceCache::getInstance().waitForBackgroundDecodes (10000);
    ResourceCache::getInstance().getImage ("rooster_zovaz_24@2x.png");
}

/** What a host hears of edits: every gesture start and end, by parameter index. */
struct GestureLog : juce::AudioProcessorListener
{
    explicit GestureLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~GestureLog() override { processor.removeListener (this); }

    /** Whether the parameter's gesture began and then ended. */
    bool hadCompleteGesture (int parameterIndex) const
    {
        const auto begin = std::find (events.begin(), events.end(), std::pair (parameterIndex, true));
        return begin != events.end() && std::find (begin, events.end(), std::pair (parameterIndex, false)) != events.end();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.emplace_back (index, true); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.emplace_back (index, false); }

    juce::AudioProcessor& processor;
    std::vector<std::pair<int, bool>> events;
};

/** Leaves an undo step of another parameter open, as an earlier edit would, and returns its
    name: an edit that does not start its own step joins this one. */
inline juce::String openAnotherUndoStep (EditorHarness& harness)
{
    harness.processor.getParameters().copyState();
    harness.processor.getUndoManager().beginNewTransaction ("Earlier edit");
    harness.setPlain (param::scatterSeed, harness.plain (param::scatterSeed) + 1.0f);
    harness.processor.getParameters().copyState();
    return "Earlier edit";
}

inline bool pressKey (juce::Component& component, int keyCode, juce::ModifierKeys modifiers = {})
{
    return component.keyPressed (juce::KeyPress (keyCode, modifiers, 0));
}

} // namespace cindral::ui::test
